// `add_document_charge`: a new charge on document level; the sums, totals and
// breakdown amounts follow from the recalculation.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_document_charge.hpp>
#include <tovik_commands/meta/vat.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "../text.hpp"
#include "document_amounts.hpp"

namespace tovik_commands::meta::add_document_charge {

using document_amounts::money;
using document_amounts::number;

namespace {
constexpr std::string_view ALIASES[] = {"shipping cost", "add charge", "add a fee", "postage",
                                        "freight"};
}  // namespace

std::string_view AddDocumentCharge::label() { return "Add a charge on the whole invoice"; }
std::string_view AddDocumentCharge::doc() { return " Adds a charge on document level.\n"; }
std::span<const std::string_view> AddDocumentCharge::aliases() { return ALIASES; }
std::span<const std::string_view> AddDocumentCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddDocumentCharge& record, Run& run) {
    auto amount = money("BT-99", record.amount);
    if (!amount) return std::unexpected(amount.error());
    if (!*amount) return std::unexpected(MetaError{MetaError::Missing{"BT-99"}});
    auto base = money("BT-100", record.base_amount);
    if (!base) return std::unexpected(base.error());
    auto percentage = number("BT-101", record.percentage);
    if (!percentage) return std::unexpected(percentage.error());
    const std::string_view category = text::trim(record.vat_category);
    if (category.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-102"}});
    auto rate = number("BT-103", record.vat_rate);
    if (!rate) return std::unexpected(rate.error());
    const std::string_view reason = record.reason ? text::trim(*record.reason) : std::string_view();
    const std::string_view reason_code =
        record.reason_code ? text::trim(*record.reason_code) : std::string_view();
    const auto invoice = TOVIK_TRY(run.invoice());
    TOVIK_TRY_VOID(vat::ensure_rate(run, *invoice, category, *rate));
    auto key = run.create("/BG-21");
    if (!key) return std::unexpected(key.error());
    const std::string& k = *key;
    TOVIK_TRY_VOID(run.set(k + "/BT-99", (*amount)->to_string_fixed(2), Subject::given("BT-99")));
    if (*base)
        TOVIK_TRY_VOID(
            run.set(k + "/BT-100", (*base)->to_string_fixed(2), Subject::given("BT-100")));
    if (*percentage)
        TOVIK_TRY_VOID(
            run.set(k + "/BT-101", amount::text(**percentage), Subject::given("BT-101")));
    TOVIK_TRY_VOID(run.set(k + "/BT-102", category, Subject::given("BT-102")));
    if (*rate)
        TOVIK_TRY_VOID(run.set(k + "/BT-103", amount::text(**rate), Subject::given("BT-103")));
    if (!reason.empty()) TOVIK_TRY_VOID(run.set(k + "/BT-104", reason, Subject::given("BT-104")));
    if (!reason_code.empty())
        TOVIK_TRY_VOID(run.set(k + "/BT-105", reason_code, Subject::given("BT-105")));
    return {};
}

std::string headline(const AddDocumentCharge&) { return "Add a charge on the invoice"; }

std::vector<action::Argument> arguments(const AddDocumentCharge& record) {
    return document_amounts::chips(record.amount, record.vat_category, record.percentage,
                                   record.reason, record.reason_code);
}

}  // namespace tovik_commands::meta::add_document_charge
