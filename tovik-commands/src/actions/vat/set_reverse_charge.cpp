// `set_reverse_charge`: puts the whole invoice on VAT category AE with the reason it
// states for it.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/vat/set_reverse_charge.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::set_reverse_charge {

using money::decimal::Decimal;

namespace {
constexpr std::string_view ALIASES[] = {"Reverse Charge", "tax liability of the recipient",
                                        "section 13b", "shift of the tax debt"};
}  // namespace

std::string_view SetReverseCharge::label() { return "Switch the invoice to reverse charge"; }
std::string_view SetReverseCharge::doc() {
    return " Puts the whole invoice on VAT category \"reverse charge\" (AE) — §13b\n UStG —, with "
           "the reason it states for it. The buyer owes the tax:\n wants a VAT identifier on both "
           "sides.\n";
}
std::span<const std::string_view> SetReverseCharge::aliases() { return ALIASES; }
std::span<const std::string_view> SetReverseCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetReverseCharge& record, Run& run) {
    vat::Treatment treatment;
    treatment.category = "AE";
    treatment.reason = std::string(text::trim(record.reason));
    treatment.reason_code = std::optional<std::string>(std::string());
    treatment.rate = Decimal();
    return vat::switch_to(run, treatment);
}

std::string headline(const SetReverseCharge&) { return "Switch to reverse charge"; }

std::vector<action::Argument> arguments(const SetReverseCharge& record) {
    const std::string_view reason = text::trim(record.reason);
    if (reason.empty()) return {action::Argument::plain("no reason given")};
    return {action::Argument::plain(std::string(reason))};
}

}  // namespace tovik_commands::meta::set_reverse_charge
