// `add_document_charge`: a new charge on document level; the sums, totals and
// breakdown amounts follow from the recalculation.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/allowances_charges/add_document_charge.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/allowance_charge.hpp"
#include "actions/shared/document_amounts.hpp"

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
    return allowance_charge::add_document(run, allowance_charge::DOCUMENT_CHARGE,
                                          allowance_charge::Given::of(record));
}

std::string headline(const AddDocumentCharge&) { return "Add a charge on the invoice"; }

std::vector<action::Argument> arguments(const AddDocumentCharge& record) {
    return document_amounts::chips(record.amount, record.vat_category, record.percentage,
                                   record.reason, record.reason_code);
}

}  // namespace tovik_commands::meta::add_document_charge
