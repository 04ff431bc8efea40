// `set_vat_accounting_amount`: the VAT total in the accounting currency
// (BT-111), which only an invoice with an accounting currency carries.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/totals/set_vat_accounting_amount.hpp>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"
#include "actions/shared/totals_amount.hpp"

namespace tovik_commands::meta::set_vat_accounting_amount {

namespace {
constexpr std::string_view ALIASES[] = {"tax amount in the accounting currency",
                                        "VAT in the local currency"};

struct Refused {
    std::string message() const {
        return "without an accounting currency (BT-6) there is no amount to convert";
    }
};
}  // namespace

std::string_view SetVatAccountingAmount::label() {
    return "Set the VAT amount in the accounting currency";
}
std::string_view SetVatAccountingAmount::doc() {
    return " Sets the VAT amount in the accounting currency.\n";
}
std::span<const std::string_view> SetVatAccountingAmount::aliases() { return ALIASES; }
std::span<const std::string_view> SetVatAccountingAmount::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetVatAccountingAmount& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    const auto& currency = invoice->vat_accounting_currency;
    if (!currency || text::trim(currency->text).empty())
        return std::unexpected(MetaError::refused(Refused{}));
    const std::string_view given = text::trim(record.vat_amount_accounting_currency);
    if (given.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-111"}});
    auto written = totals_amount::cents(given, "BT-111", true);
    if (!written) return std::unexpected(written.error());
    return run.set("/BG-22/BT-111", *written, Subject::given("BT-111"));
}

std::string headline(const SetVatAccountingAmount&) {
    return "Change the VAT amount in the accounting currency";
}

std::vector<action::Argument> arguments(const SetVatAccountingAmount& record) {
    return {
        action::Argument::amount(std::string(text::trim(record.vat_amount_accounting_currency)))};
}

}  // namespace tovik_commands::meta::set_vat_accounting_amount
