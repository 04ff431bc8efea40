// Placeholder body of `set_line_charge`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_charge.hpp>

namespace tovik_commands::meta::set_line_charge {

std::string_view SetLineCharge::label() { return {}; }
std::string_view SetLineCharge::doc() { return {}; }
std::span<const std::string_view> SetLineCharge::aliases() { return {}; }
std::span<const std::string_view> SetLineCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineCharge &, Run &) {
  return std::unexpected(not_available("set_line_charge"));
}

std::string headline(const SetLineCharge &) { return "Set line charge"; }

std::vector<action::Argument> arguments(const SetLineCharge &) { return {}; }

} // namespace tovik_commands::meta::set_line_charge
