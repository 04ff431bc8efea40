// Placeholder body of `remove_empty_instances`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_empty_instances.hpp>

namespace tovik_commands::meta::remove_empty_instances {

std::string_view RemoveEmptyInstances::label() { return {}; }
std::string_view RemoveEmptyInstances::doc() { return {}; }
std::span<const std::string_view> RemoveEmptyInstances::aliases() { return {}; }
std::span<const std::string_view> RemoveEmptyInstances::fixes() {
  static constexpr std::string_view FIXES[] = {
      "BR-21", "BR-22", "BR-23", "BR-24", "BR-25",   "BR-26",
      "BR-31", "BR-32", "BR-33", "BR-36", "BR-37",   "BR-38",
      "BR-45", "BR-46", "BR-47", "BR-48", "BR-CO-04"};
  return FIXES;
}

std::expected<void, MetaError> apply(const RemoveEmptyInstances &, Run &) {
  return std::unexpected(not_available("remove_empty_instances"));
}

std::string headline(const RemoveEmptyInstances &) {
  return "Remove empty instances";
}

std::vector<action::Argument> arguments(const RemoveEmptyInstances &) {
  return {};
}

} // namespace tovik_commands::meta::remove_empty_instances
