// Placeholder body of `set_note`: the record, its JSON form and its catalogue
// row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_note.hpp>

namespace tovik_commands::meta::set_note {

std::string_view SetNote::label() { return {}; }
std::string_view SetNote::doc() { return {}; }
std::span<const std::string_view> SetNote::aliases() { return {}; }
std::span<const std::string_view> SetNote::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetNote &, Run &) {
  return std::unexpected(not_available("set_note"));
}

std::string headline(const SetNote &) { return "Set note"; }

std::vector<action::Argument> arguments(const SetNote &) { return {}; }

} // namespace tovik_commands::meta::set_note
