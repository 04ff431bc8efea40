// `set_document_charge`: changes one charge on document level; the sums, totals and
// breakdown amounts follow from the recalculation.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_document_charge.hpp>
#include <tovik_commands/meta/vat.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "../text.hpp"
#include "document_amounts.hpp"

namespace tovik_commands::meta::set_document_charge {

namespace {
constexpr std::string_view ALIASES[] = {"change shipping cost", "change charge", "change fee"};

struct Refused {
    std::size_t at = 0;
    std::size_t charges = 0;
    std::string message() const {
        return fmt::format("there is no charge {}, the invoice carries {}", at + 1, charges);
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

std::string_view SetDocumentCharge::label() { return "Change a charge on document level"; }
std::string_view SetDocumentCharge::doc() {
    return " Changes one of the charges on document level.\n";
}
std::span<const std::string_view> SetDocumentCharge::aliases() { return ALIASES; }
std::span<const std::string_view> SetDocumentCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetDocumentCharge& record, Run& run) {
    {
        const auto invoice = TOVIK_TRY(run.invoice());
        const std::size_t count = invoice->charges.size();
        if (record.at >= count)
            return std::unexpected(MetaError::refused(Refused{record.at, count}));
    }
    auto amount = document_amounts::money("BT-99", record.amount);
    if (!amount) return std::unexpected(amount.error());
    if (!*amount) return std::unexpected(MetaError{MetaError::Missing{"BT-99"}});
    const std::string_view category = text::trim(record.vat_category);
    if (category.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-102"}});
    auto rate = document_amounts::number("BT-103", record.vat_rate);
    if (!rate) return std::unexpected(rate.error());
    {
        const auto invoice = TOVIK_TRY(run.invoice());
        TOVIK_TRY_VOID(vat::ensure_rate(run, *invoice, category, *rate));
    }
    const std::string k = fmt::format("/BG-21[{}]", record.at);
    TOVIK_TRY_VOID(run.set(k + "/BT-99", (*amount)->to_string_fixed(2), Subject::given("BT-99")));
    if (record.base_amount) {
        auto base = written_amount("BT-100", record.base_amount);
        if (!base) return std::unexpected(base.error());
        TOVIK_TRY_VOID(run.set(k + "/BT-100", *base, Subject::given("BT-100")));
    }
    if (record.percentage) {
        auto percentage = written_number("BT-101", *record.percentage);
        if (!percentage) return std::unexpected(percentage.error());
        TOVIK_TRY_VOID(run.set(k + "/BT-101", *percentage, Subject::given("BT-101")));
    }
    TOVIK_TRY_VOID(run.set(k + "/BT-102", category, Subject::given("BT-102")));
    if (record.vat_rate) {
        auto written = written_number("BT-103", *record.vat_rate);
        if (!written) return std::unexpected(written.error());
        TOVIK_TRY_VOID(run.set(k + "/BT-103", *written, Subject::given("BT-103")));
    }
    if (record.reason)
        TOVIK_TRY_VOID(
            run.set(k + "/BT-104", text::trim(*record.reason), Subject::given("BT-104")));
    if (record.reason_code)
        TOVIK_TRY_VOID(
            run.set(k + "/BT-105", text::trim(*record.reason_code), Subject::given("BT-105")));
    return {};
}

std::string headline(const SetDocumentCharge& record) {
    return fmt::format("Change charge {}", record.at + 1);
}

std::vector<action::Argument> arguments(const SetDocumentCharge& record) {
    return document_amounts::chips(record.amount, record.vat_category, record.percentage,
                                   record.reason, record.reason_code);
}

}  // namespace tovik_commands::meta::set_document_charge
