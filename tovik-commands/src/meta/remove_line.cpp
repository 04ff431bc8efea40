// Placeholder body of `remove_line`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_line.hpp>

namespace tovik_commands::meta::remove_line {

std::string_view RemoveLine::label() { return {}; }
std::string_view RemoveLine::doc() { return {}; }
std::span<const std::string_view> RemoveLine::aliases() { return {}; }
std::span<const std::string_view> RemoveLine::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveLine &, Run &) {
  return std::unexpected(not_available("remove_line"));
}

std::string headline(const RemoveLine &) { return "Remove line"; }

std::vector<action::Argument> arguments(const RemoveLine &) { return {}; }

} // namespace tovik_commands::meta::remove_line
