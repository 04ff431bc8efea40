// `set_not_subject_to_vat`: puts the whole invoice on VAT category O with the reason it
// states for it.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/vat/set_not_subject_to_vat.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::set_not_subject_to_vat {

using money::decimal::Decimal;

namespace {
constexpr std::string_view ALIASES[] = {"not subject to VAT", "outside the scope",
                                        "no VAT applies"};
}  // namespace

std::string_view SetNotSubjectToVat::label() { return "Switch the invoice to not subject to VAT"; }
std::string_view SetNotSubjectToVat::doc() {
    return " Puts the whole invoice on VAT category \"not subject to VAT\" (O), with\n the reason "
           "it states for it. The strictest of the tax cases: it wants\n no VAT identifier "
           "anywhere in the document, and no rate at all.\n";
}
std::span<const std::string_view> SetNotSubjectToVat::aliases() { return ALIASES; }
std::span<const std::string_view> SetNotSubjectToVat::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetNotSubjectToVat& record, Run& run) {
    vat::Treatment treatment;
    treatment.category = "O";
    treatment.reason = std::string(text::trim(record.reason));
    treatment.reason_code = std::optional<std::string>(std::string());
    treatment.rate = std::nullopt;
    return vat::switch_to(run, treatment);
}

std::string headline(const SetNotSubjectToVat&) { return "Switch to not subject to VAT"; }

std::vector<action::Argument> arguments(const SetNotSubjectToVat& record) {
    const std::string_view reason = text::trim(record.reason);
    if (reason.empty()) return {action::Argument::plain("no reason given")};
    return {action::Argument::plain(std::string(reason))};
}

}  // namespace tovik_commands::meta::set_not_subject_to_vat
