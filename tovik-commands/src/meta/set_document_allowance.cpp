// `set_document_allowance`: changes one allowance on document level; the sums, totals and
// breakdown amounts follow from the recalculation.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_document_allowance.hpp>
#include <tovik_commands/meta/vat.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "../text.hpp"
#include "document_amounts.hpp"

namespace tovik_commands::meta::set_document_allowance {

namespace {
constexpr std::string_view ALIASES[] = {"change discount", "change allowance", "change deduction"};

struct Refused {
    std::size_t at = 0;
    std::size_t allowances = 0;
    std::string message() const {
        return fmt::format("there is no allowance {}, the invoice carries {}", at + 1, allowances);
    }
};

// Blank: the empty text, which removes the amount; else the rounded amount with two decimals.
std::expected<std::string, MetaError> written_amount(std::string_view term,
                                                     const std::optional<std::string>& text) {
    auto amount = document_amounts::money(term, text);
    if (!amount) return std::unexpected(amount.error());
    if (!*amount) return std::string();
    return (*amount)->to_string_fixed(2);
}

// Blank: the empty text; else the number as it was given, neither rounded nor range-checked.
std::expected<std::string, MetaError> written_number(std::string_view term,
                                                     const std::string& text) {
    auto number = document_amounts::number(term, text);
    if (!number) return std::unexpected(number.error());
    if (!*number) return std::string();
    return amount::text(**number);
}
}  // namespace

std::string_view SetDocumentAllowance::label() { return "Change an allowance on document level"; }
std::string_view SetDocumentAllowance::doc() {
    return " Changes one of the allowances on document level.\n";
}
std::span<const std::string_view> SetDocumentAllowance::aliases() { return ALIASES; }
std::span<const std::string_view> SetDocumentAllowance::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetDocumentAllowance& record, Run& run) {
    {
        const auto invoice = TOVIK_TRY(run.invoice());
        const std::size_t count = invoice->allowances.size();
        if (record.at >= count)
            return std::unexpected(MetaError::refused(Refused{record.at, count}));
    }
    auto amount = document_amounts::money("BT-92", record.amount);
    if (!amount) return std::unexpected(amount.error());
    if (!*amount) return std::unexpected(MetaError{MetaError::Missing{"BT-92"}});
    const std::string_view category = text::trim(record.vat_category);
    if (category.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-95"}});
    auto rate = document_amounts::number("BT-96", record.vat_rate);
    if (!rate) return std::unexpected(rate.error());
    {
        const auto invoice = TOVIK_TRY(run.invoice());
        TOVIK_TRY_VOID(vat::ensure_rate(run, *invoice, category, *rate));
    }
    const std::string k = fmt::format("/BG-20[{}]", record.at);
    TOVIK_TRY_VOID(run.set(k + "/BT-92", (*amount)->to_string_fixed(2), Subject::given("BT-92")));
    if (record.base_amount) {
        auto base = written_amount("BT-93", record.base_amount);
        if (!base) return std::unexpected(base.error());
        TOVIK_TRY_VOID(run.set(k + "/BT-93", *base, Subject::given("BT-93")));
    }
    if (record.percentage) {
        auto percentage = written_number("BT-94", *record.percentage);
        if (!percentage) return std::unexpected(percentage.error());
        TOVIK_TRY_VOID(run.set(k + "/BT-94", *percentage, Subject::given("BT-94")));
    }
    TOVIK_TRY_VOID(run.set(k + "/BT-95", category, Subject::given("BT-95")));
    if (record.vat_rate) {
        auto written = written_number("BT-96", *record.vat_rate);
        if (!written) return std::unexpected(written.error());
        TOVIK_TRY_VOID(run.set(k + "/BT-96", *written, Subject::given("BT-96")));
    }
    if (record.reason)
        TOVIK_TRY_VOID(run.set(k + "/BT-97", text::trim(*record.reason), Subject::given("BT-97")));
    if (record.reason_code)
        TOVIK_TRY_VOID(
            run.set(k + "/BT-98", text::trim(*record.reason_code), Subject::given("BT-98")));
    return {};
}

std::string headline(const SetDocumentAllowance& record) {
    return fmt::format("Change allowance {}", record.at + 1);
}

std::vector<action::Argument> arguments(const SetDocumentAllowance& record) {
    return document_amounts::chips(record.amount, record.vat_category, record.percentage,
                                   record.reason, record.reason_code);
}

}  // namespace tovik_commands::meta::set_document_allowance
