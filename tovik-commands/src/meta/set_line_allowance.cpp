// Placeholder body of `set_line_allowance`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_allowance.hpp>

namespace tovik_commands::meta::set_line_allowance {

std::string_view SetLineAllowance::label() { return {}; }
std::string_view SetLineAllowance::doc() { return {}; }
std::span<const std::string_view> SetLineAllowance::aliases() { return {}; }
std::span<const std::string_view> SetLineAllowance::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineAllowance &, Run &) {
  return std::unexpected(not_available("set_line_allowance"));
}

std::string headline(const SetLineAllowance &) { return "Set line allowance"; }

std::vector<action::Argument> arguments(const SetLineAllowance &) { return {}; }

} // namespace tovik_commands::meta::set_line_allowance
