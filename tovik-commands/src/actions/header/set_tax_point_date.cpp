// `set_tax_point_date`: set the tax point as a date or as a code.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_tax_point_date.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/binding.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_tax_point_date {

namespace hu = header_util;
using action::Argument;

std::string_view SetTaxPointDate::label() { return "Set the tax point as a date or as a code"; }
std::string_view SetTaxPointDate::doc() {
    return " Sets or clears the tax point date and its code.\n";
}
std::span<const std::string_view> SetTaxPointDate::aliases() {
    static constexpr std::string_view ALIASES[] = {
        "tax point", "date of supply", "moment the tax falls due", "tax relevant delivery date"};
    return ALIASES;
}
std::span<const std::string_view> SetTaxPointDate::fixes() { return {}; }
std::string Refused::message() const {
    return "the date and the code of the tax point rule each other out";
}
std::expected<void, MetaError> apply(const SetTaxPointDate& r, Run& run) {
    if (!r.vat_point_date && !r.vat_point_date_code) return {};
    const auto date_text = r.vat_point_date ? hu::trimmed(*r.vat_point_date) : std::string();
    const auto code = r.vat_point_date_code ? hu::trimmed(*r.vat_point_date_code) : std::string();
    if (!date_text.empty() && !code.empty()) return std::unexpected(MetaError::refused(Refused{}));
    std::string written;
    if (!date_text.empty()) {
        auto read = TOVIK_TRY(hu::read(run));
        written = TOVIK_TRY(hu::date_in_style("BT-7", date_text, read.binding));
    }
    TOVIK_TRY_VOID(hu::set_value(run, "/BT-7", written, Subject::given("BT-7")));
    return run.set("/BT-8", code, Subject::given("BT-8"));
}
std::string headline(const SetTaxPointDate& r) {
    if (!r.vat_point_date && !r.vat_point_date_code) return "Leave the tax point as it is";
    return "Change the tax point";
}
std::vector<Argument> arguments(const SetTaxPointDate& r) {
    if (!r.vat_point_date && !r.vat_point_date_code) return {};
    if (hu::counts(r.vat_point_date))
        return {Argument::plain(fmt::format("tax due on {}", hu::trimmed(*r.vat_point_date)))};
    if (hu::counts(r.vat_point_date_code))
        return {Argument::plain(
            fmt::format("tax point by code {}", hu::trimmed(*r.vat_point_date_code)))};
    return {Argument::plain("tax point removed")};
}

}  // namespace tovik_commands::meta::set_tax_point_date
