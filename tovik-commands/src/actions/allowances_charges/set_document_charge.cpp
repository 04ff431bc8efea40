// `set_document_charge`: changes one charge on document level; the sums, totals and
// breakdown amounts follow from the recalculation.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/allowances_charges/set_document_charge.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/allowance_charge.hpp"
#include "actions/shared/document_amounts.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta::set_document_charge {

namespace {
constexpr std::string_view ALIASES[] = {"change shipping cost", "change charge", "change fee"};

}  // namespace

std::string_view SetDocumentCharge::label() { return "Change a charge on document level"; }
std::string_view SetDocumentCharge::doc() {
    return " Changes one of the charges on document level.\n";
}
std::span<const std::string_view> SetDocumentCharge::aliases() { return ALIASES; }
std::span<const std::string_view> SetDocumentCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetDocumentCharge& record, Run& run) {
    return allowance_charge::set_document(run, allowance_charge::DOCUMENT_CHARGE, record.at,
                                          allowance_charge::Given::of(record));
}

std::string headline(const SetDocumentCharge& record) {
    return fmt::format("Change charge {}", text::ordinal(record.at));
}

std::vector<action::Argument> arguments(const SetDocumentCharge& record) {
    return document_amounts::chips(record.amount, record.vat_category, record.percentage,
                                   record.reason, record.reason_code);
}

}  // namespace tovik_commands::meta::set_document_charge
