// Placeholder body of `add_line_charge`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_line_charge.hpp>

namespace tovik_commands::meta::add_line_charge {

std::string_view AddLineCharge::label() { return {}; }
std::string_view AddLineCharge::doc() { return {}; }
std::span<const std::string_view> AddLineCharge::aliases() { return {}; }
std::span<const std::string_view> AddLineCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddLineCharge &, Run &) {
  return std::unexpected(not_available("add_line_charge"));
}

std::string headline(const AddLineCharge &) { return "Add line charge"; }

std::vector<action::Argument> arguments(const AddLineCharge &) { return {}; }

} // namespace tovik_commands::meta::add_line_charge
