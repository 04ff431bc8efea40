// `add_document_allowance`: a new allowance on document level; the sums, totals and
// breakdown amounts follow from the recalculation.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_document_allowance.hpp>
#include <tovik_commands/meta/vat.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "../text.hpp"
#include "document_amounts.hpp"

namespace tovik_commands::meta::add_document_allowance {

using document_amounts::money;
using document_amounts::number;

namespace {
constexpr std::string_view ALIASES[] = {"give a discount", "add allowance",
                                        "deduction on the invoice", "cash discount as an amount"};
}  // namespace

std::string_view AddDocumentAllowance::label() { return "Give an allowance on the whole invoice"; }
std::string_view AddDocumentAllowance::doc() { return " Adds an allowance on document level.\n"; }
std::span<const std::string_view> AddDocumentAllowance::aliases() { return ALIASES; }
std::span<const std::string_view> AddDocumentAllowance::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddDocumentAllowance& record, Run& run) {
    auto amount = money("BT-92", record.amount);
    if (!amount) return std::unexpected(amount.error());
    if (!*amount) return std::unexpected(MetaError{MetaError::Missing{"BT-92"}});
    const std::string_view category = text::trim(record.vat_category);
    if (category.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-95"}});
    auto base = money("BT-93", record.base_amount);
    if (!base) return std::unexpected(base.error());
    auto percentage = number("BT-94", record.percentage);
    if (!percentage) return std::unexpected(percentage.error());
    auto rate = number("BT-96", record.vat_rate);
    if (!rate) return std::unexpected(rate.error());
    const std::string_view reason = record.reason ? text::trim(*record.reason) : std::string_view();
    const std::string_view reason_code =
        record.reason_code ? text::trim(*record.reason_code) : std::string_view();
    const auto invoice = TOVIK_TRY(run.invoice());
    TOVIK_TRY_VOID(vat::ensure_rate(run, *invoice, category, *rate));
    auto key = run.create("/BG-20");
    if (!key) return std::unexpected(key.error());
    const std::string& k = *key;
    TOVIK_TRY_VOID(run.set(k + "/BT-92", (*amount)->to_string_fixed(2), Subject::given("BT-92")));
    if (*base)
        TOVIK_TRY_VOID(run.set(k + "/BT-93", (*base)->to_string_fixed(2), Subject::given("BT-93")));
    if (*percentage)
        TOVIK_TRY_VOID(run.set(k + "/BT-94", amount::text(**percentage), Subject::given("BT-94")));
    TOVIK_TRY_VOID(run.set(k + "/BT-95", category, Subject::given("BT-95")));
    if (*rate) TOVIK_TRY_VOID(run.set(k + "/BT-96", amount::text(**rate), Subject::given("BT-96")));
    if (!reason.empty()) TOVIK_TRY_VOID(run.set(k + "/BT-97", reason, Subject::given("BT-97")));
    if (!reason_code.empty())
        TOVIK_TRY_VOID(run.set(k + "/BT-98", reason_code, Subject::given("BT-98")));
    return {};
}

std::string headline(const AddDocumentAllowance&) { return "Give an allowance on the invoice"; }

std::vector<action::Argument> arguments(const AddDocumentAllowance& record) {
    return document_amounts::chips(record.amount, record.vat_category, record.percentage,
                                   record.reason, record.reason_code);
}

}  // namespace tovik_commands::meta::add_document_allowance
