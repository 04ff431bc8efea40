// `set_standard_vat`: puts the whole invoice back on standard rated VAT at
// the rate given (or without a rate when it is empty).

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/vat/set_standard_vat.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include <fmt/format.h>

#include "framework/text.hpp"

namespace tovik_commands::meta::set_standard_vat {

namespace {
constexpr std::string_view ALIASES[] = {"standard rate", "standard rated", "standard VAT",
                                        "tax normally"};
}  // namespace

std::string_view SetStandardVat::label() { return "Switch the invoice to standard rated VAT"; }
std::string_view SetStandardVat::doc() {
    return " Puts the whole invoice back on standard rated VAT, at the rate given.\n";
}
std::span<const std::string_view> SetStandardVat::aliases() { return ALIASES; }
std::span<const std::string_view> SetStandardVat::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetStandardVat& record, Run& run) {
    vat::Treatment treatment;
    treatment.category = "S";
    treatment.reason_code = std::string();
    const std::string_view given = text::trim(record.rate);
    if (!given.empty()) {
        auto rate = amount::parse("BT-152", given);
        if (!rate) return std::unexpected(MetaError{MetaError::Command{rate.error()}});
        treatment.rate = *rate;
    }
    return vat::switch_to(run, treatment);
}

std::string headline(const SetStandardVat&) { return "Switch to standard rated VAT"; }

std::vector<action::Argument> arguments(const SetStandardVat& record) {
    const std::string_view rate = text::trim(record.rate);
    if (rate.empty()) return {action::Argument::plain("no rate")};
    return {action::Argument::plain(fmt::format("{} %", rate))};
}

}  // namespace tovik_commands::meta::set_standard_vat
