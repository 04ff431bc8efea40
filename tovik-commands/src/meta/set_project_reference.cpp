// Placeholder body of `set_project_reference`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_project_reference.hpp>

namespace tovik_commands::meta::set_project_reference {

std::string_view SetProjectReference::label() { return {}; }
std::string_view SetProjectReference::doc() { return {}; }
std::span<const std::string_view> SetProjectReference::aliases() { return {}; }
std::span<const std::string_view> SetProjectReference::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetProjectReference &, Run &) {
  return std::unexpected(not_available("set_project_reference"));
}

std::string headline(const SetProjectReference &) {
  return "Set project reference";
}

std::vector<action::Argument> arguments(const SetProjectReference &) {
  return {};
}

} // namespace tovik_commands::meta::set_project_reference
