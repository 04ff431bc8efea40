// Placeholder body of `set_vat_exemption_reason`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_vat_exemption_reason.hpp>

namespace tovik_commands::meta::set_vat_exemption_reason {

std::string_view SetVatExemptionReason::label() { return {}; }
std::string_view SetVatExemptionReason::doc() { return {}; }
std::span<const std::string_view> SetVatExemptionReason::aliases() {
  return {};
}
std::span<const std::string_view> SetVatExemptionReason::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetVatExemptionReason &, Run &) {
  return std::unexpected(not_available("set_vat_exemption_reason"));
}

std::string headline(const SetVatExemptionReason &) {
  return "Set vat exemption reason";
}

std::vector<action::Argument> arguments(const SetVatExemptionReason &) {
  return {};
}

} // namespace tovik_commands::meta::set_vat_exemption_reason
