// `add_document_allowance`: a new allowance on document level; the sums, totals and
// breakdown amounts follow from the recalculation.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/allowances_charges/add_document_allowance.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/allowance_charge.hpp"
#include "actions/shared/document_amounts.hpp"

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
    return allowance_charge::add_document(run, allowance_charge::DOCUMENT_ALLOWANCE,
                                          allowance_charge::Given::of(record));
}

std::string headline(const AddDocumentAllowance&) { return "Give an allowance on the invoice"; }

std::vector<action::Argument> arguments(const AddDocumentAllowance& record) {
    return document_amounts::chips(record.amount, record.vat_category, record.percentage,
                                   record.reason, record.reason_code);
}

}  // namespace tovik_commands::meta::add_document_allowance
