// Placeholder body of `remove_note`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_note.hpp>

namespace tovik_commands::meta::remove_note {

std::string_view RemoveNote::label() { return {}; }
std::string_view RemoveNote::doc() { return {}; }
std::span<const std::string_view> RemoveNote::aliases() { return {}; }
std::span<const std::string_view> RemoveNote::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveNote &, Run &) {
  return std::unexpected(not_available("remove_note"));
}

std::string headline(const RemoveNote &) { return "Remove note"; }

std::vector<action::Argument> arguments(const RemoveNote &) { return {}; }

} // namespace tovik_commands::meta::remove_note
