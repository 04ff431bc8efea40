// Placeholder body of `add_line_allowance`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_line_allowance.hpp>

namespace tovik_commands::meta::add_line_allowance {

std::string_view AddLineAllowance::label() { return {}; }
std::string_view AddLineAllowance::doc() { return {}; }
std::span<const std::string_view> AddLineAllowance::aliases() { return {}; }
std::span<const std::string_view> AddLineAllowance::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddLineAllowance &, Run &) {
  return std::unexpected(not_available("add_line_allowance"));
}

std::string headline(const AddLineAllowance &) { return "Add line allowance"; }

std::vector<action::Argument> arguments(const AddLineAllowance &) { return {}; }

} // namespace tovik_commands::meta::add_line_allowance
