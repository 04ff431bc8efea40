// `set_vat_accounting_currency`: set or empty the currency of the VAT accounting.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_vat_accounting_currency.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_vat_accounting_currency {

namespace hu = header_util;
using action::Argument;

std::string_view SetVatAccountingCurrency::label() {
    return "Set or empty the currency of the VAT accounting";
}
std::string_view SetVatAccountingCurrency::doc() {
    return " Sets or clears the VAT accounting currency and the amount in it.\n";
}
std::span<const std::string_view> SetVatAccountingCurrency::aliases() {
    static constexpr std::string_view ALIASES[] = {"accounting currency", "local currency",
                                                   "currency of the tax"};
    return ALIASES;
}
std::span<const std::string_view> SetVatAccountingCurrency::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetVatAccountingCurrency& r, Run& run) {
    const auto text = hu::trimmed(r.vat_accounting_currency);
    if (text.empty())
        TOVIK_TRY_VOID(hu::set_value(run, "/BG-22/BT-111", {}, Subject::implied("BT-111")));
    return run.set("/BT-6", text, Subject::given("BT-6"));
}
std::string headline(const SetVatAccountingCurrency&) { return "Change the accounting currency"; }
std::vector<Argument> arguments(const SetVatAccountingCurrency& r) {
    const auto text = hu::trimmed(r.vat_accounting_currency);
    if (text.empty()) return {Argument::plain("accounting currency removed")};
    return {Argument::plain(fmt::format("accounting currency {}", text))};
}

}  // namespace tovik_commands::meta::set_vat_accounting_currency
