// Placeholder body of `add_note`: the record, its JSON form and its catalogue
// row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_note.hpp>

namespace tovik_commands::meta::add_note {

std::string_view AddNote::label() { return {}; }
std::string_view AddNote::doc() { return {}; }
std::span<const std::string_view> AddNote::aliases() { return {}; }
std::span<const std::string_view> AddNote::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddNote &, Run &) {
  return std::unexpected(not_available("add_note"));
}

std::string headline(const AddNote &) { return "Add note"; }

std::vector<action::Argument> arguments(const AddNote &) { return {}; }

} // namespace tovik_commands::meta::add_note
