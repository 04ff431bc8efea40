// `set_export`: puts the whole invoice on VAT category G with the reason it
// states for it.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/vat/set_export.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::set_export {

using money::decimal::Decimal;

namespace {
constexpr std::string_view ALIASES[] = {"export", "outside the EU", "third country",
                                        "export delivery"};
}  // namespace

std::string_view SetExport::label() { return "Switch the invoice to an export delivery"; }
std::string_view SetExport::doc() {
    return " Puts the whole invoice on VAT category \"export outside the EU\" (G),\n with the "
           "reason it states for it. Wants a VAT identifier from the\n seller and none from the "
           "buyer.\n";
}
std::span<const std::string_view> SetExport::aliases() { return ALIASES; }
std::span<const std::string_view> SetExport::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetExport& record, Run& run) {
    vat::Treatment treatment;
    treatment.category = "G";
    treatment.reason = std::string(text::trim(record.reason));
    treatment.reason_code = std::optional<std::string>(std::string());
    treatment.rate = Decimal();
    return vat::switch_to(run, treatment);
}

std::string headline(const SetExport&) { return "Switch to an export delivery"; }

std::vector<action::Argument> arguments(const SetExport& record) {
    const std::string_view reason = text::trim(record.reason);
    if (reason.empty()) return {action::Argument::plain("no reason given")};
    return {action::Argument::plain(std::string(reason))};
}

}  // namespace tovik_commands::meta::set_export
