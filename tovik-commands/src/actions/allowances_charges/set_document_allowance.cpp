// `set_document_allowance`: changes one allowance on document level; the sums, totals and
// breakdown amounts follow from the recalculation.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/allowances_charges/set_document_allowance.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/allowance_charge.hpp"
#include "actions/shared/document_amounts.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta::set_document_allowance {

namespace {
constexpr std::string_view ALIASES[] = {"change discount", "change allowance", "change deduction"};

}  // namespace

std::string_view SetDocumentAllowance::label() { return "Change an allowance on document level"; }
std::string_view SetDocumentAllowance::doc() {
    return " Changes one of the allowances on document level.\n";
}
std::span<const std::string_view> SetDocumentAllowance::aliases() { return ALIASES; }
std::span<const std::string_view> SetDocumentAllowance::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetDocumentAllowance& record, Run& run) {
    return allowance_charge::set_document(run, allowance_charge::DOCUMENT_ALLOWANCE, record.at,
                                          allowance_charge::Given::of(record));
}

std::string headline(const SetDocumentAllowance& record) {
    return fmt::format("Change allowance {}", text::ordinal(record.at));
}

std::vector<action::Argument> arguments(const SetDocumentAllowance& record) {
    return document_amounts::chips(record.amount, record.vat_category, record.percentage,
                                   record.reason, record.reason_code);
}

}  // namespace tovik_commands::meta::set_document_allowance
