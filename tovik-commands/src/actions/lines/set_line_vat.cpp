// `set_line_vat`: the VAT category and rate of one line; its turnover moves
// to the breakdown entry that taxes it.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_vat.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::set_line_vat {

namespace {
constexpr std::string_view ALIASES[] = {"tax rate of the line", "VAT of the line",
                                        "sales tax of the line", "tax category"};
}  // namespace

std::string_view SetLineVat::label() { return "Change the VAT category and rate of a line"; }
std::string_view SetLineVat::doc() {
    return " Changes the VAT category and rate of one line. The turnover moves to the\n"
           " breakdown that taxes it.\n";
}
std::span<const std::string_view> SetLineVat::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineVat::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineVat& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    auto at = record.line.resolve(*invoice);
    if (!at) return std::unexpected(at.error());
    auto category = vat::category(record.category_code);
    if (!category) return std::unexpected(category.error());
    std::optional<std::string_view> given;
    if (record.rate) given = *record.rate;
    auto rate = vat::rate(given);
    if (!rate) return std::unexpected(rate.error());
    TOVIK_TRY_VOID(vat::ensure(run, *invoice, *category, *rate));
    // The reason goes on the entry that takes the line, so that moving a line
    // to an exempt category can open that entry with its reason in one go.
    if (record.exemption_reason || record.exemption_reason_code) {
        const auto now = TOVIK_TRY(run.invoice());
        const auto entry = vat::position(now->vat_breakdowns, *category, *rate);
        if (!entry) return std::unexpected(MetaError{MetaError::Unreadable{}});
        if (record.exemption_reason)
            TOVIK_TRY_VOID(run.set(fmt::format("/BG-23[{}]/BT-120", *entry),
                                   text::trim(*record.exemption_reason), Subject::given("BT-120")));
        if (record.exemption_reason_code)
            TOVIK_TRY_VOID(run.set(fmt::format("/BG-23[{}]/BT-121", *entry),
                                   text::trim(*record.exemption_reason_code),
                                   Subject::given("BT-121")));
    }
    TOVIK_TRY_VOID(
        run.set(fmt::format("/BG-25[{}]/BG-30/BT-151", *at), *category, Subject::given("BT-151")));
    TOVIK_TRY_VOID(run.set(fmt::format("/BG-25[{}]/BG-30/BT-152", *at),
                           *rate ? amount::text(**rate) : std::string(), Subject::given("BT-152")));
    return vat::close_empty(run);
}

std::string headline(const SetLineVat& record) {
    return fmt::format("Change line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineVat& record) {
    if (!record.rate) return {action::Argument::plain(record.category_code)};
    return {action::Argument::plain(fmt::format("{} % ({})", *record.rate, record.category_code))};
}

}  // namespace tovik_commands::meta::set_line_vat
