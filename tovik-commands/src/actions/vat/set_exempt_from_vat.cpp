// `set_exempt_from_vat`: puts the whole invoice on VAT category E with the reason it
// states for it.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/vat/set_exempt_from_vat.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::set_exempt_from_vat {

using money::decimal::Decimal;

namespace {
constexpr std::string_view ALIASES[] = {"VAT exemption", "exempt", "without VAT", "small business"};
}  // namespace

std::string_view SetExemptFromVat::label() { return "Switch the invoice to VAT exemption"; }
std::string_view SetExemptFromVat::doc() {
    return " Puts the whole invoice on VAT category \"exempt from VAT\" (E), with the\n reason it "
           "states for it. In Germany mostly the small business under\n §19 UStG, next to it "
           "medical treatment, letting and insurance.\n";
}
std::span<const std::string_view> SetExemptFromVat::aliases() { return ALIASES; }
std::span<const std::string_view> SetExemptFromVat::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetExemptFromVat& record, Run& run) {
    vat::Treatment treatment;
    treatment.category = "E";
    treatment.reason = std::string(text::trim(record.reason));
    treatment.reason_code =
        record.reason_code
            ? std::optional<std::string>(std::string(text::trim(*record.reason_code)))
            : std::nullopt;
    treatment.rate = Decimal();
    return vat::switch_to(run, treatment);
}

std::string headline(const SetExemptFromVat&) { return "Switch to VAT exemption"; }

std::vector<action::Argument> arguments(const SetExemptFromVat& record) {
    const std::string_view reason = text::trim(record.reason);
    if (!reason.empty()) return {action::Argument::plain(std::string(reason))};
    if (record.reason_code && !text::trim(*record.reason_code).empty())
        return {action::Argument::plain(std::string(text::trim(*record.reason_code)))};
    return {action::Argument::plain("no reason given")};
}

}  // namespace tovik_commands::meta::set_exempt_from_vat
