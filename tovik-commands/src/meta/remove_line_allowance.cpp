// Placeholder body of `remove_line_allowance`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_line_allowance.hpp>

namespace tovik_commands::meta::remove_line_allowance {

std::string_view RemoveLineAllowance::label() { return {}; }
std::string_view RemoveLineAllowance::doc() { return {}; }
std::span<const std::string_view> RemoveLineAllowance::aliases() { return {}; }
std::span<const std::string_view> RemoveLineAllowance::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveLineAllowance &, Run &) {
  return std::unexpected(not_available("remove_line_allowance"));
}

std::string headline(const RemoveLineAllowance &) {
  return "Remove line allowance";
}

std::vector<action::Argument> arguments(const RemoveLineAllowance &) {
  return {};
}

} // namespace tovik_commands::meta::remove_line_allowance
