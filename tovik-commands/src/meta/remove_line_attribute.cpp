// Placeholder body of `remove_line_attribute`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_line_attribute.hpp>

namespace tovik_commands::meta::remove_line_attribute {

std::string_view RemoveLineAttribute::label() { return {}; }
std::string_view RemoveLineAttribute::doc() { return {}; }
std::span<const std::string_view> RemoveLineAttribute::aliases() { return {}; }
std::span<const std::string_view> RemoveLineAttribute::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveLineAttribute &, Run &) {
  return std::unexpected(not_available("remove_line_attribute"));
}

std::string headline(const RemoveLineAttribute &) {
  return "Remove line attribute";
}

std::vector<action::Argument> arguments(const RemoveLineAttribute &) {
  return {};
}

} // namespace tovik_commands::meta::remove_line_attribute
