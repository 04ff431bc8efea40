// `set_currency`: change the invoice currency.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_currency.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_currency {

namespace hu = header_util;
using action::Argument;

std::string_view SetCurrency::label() { return "Change the invoice currency"; }
std::string_view SetCurrency::doc() {
    return " Changes the invoice currency. Nothing is converted.\n";
}
std::span<const std::string_view> SetCurrency::aliases() {
    static constexpr std::string_view ALIASES[] = {"currency", "euro", "invoice currency"};
    return ALIASES;
}
std::span<const std::string_view> SetCurrency::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetCurrency& r, Run& run) {
    return write(run, TOVIK_TRY(hu::currency_code("BT-5", r.currency)));
}
std::expected<void, MetaError> write(Run& run, std::string code) {
    // An invoice is written in some currency: no code is refused before every
    // amount is restated in none.
    if (code.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-5"}});
    TOVIK_TRY_VOID(hu::set_value(run, "/BG-22/BT-110", {}, Subject::implied("BT-110")));
    TOVIK_TRY_VOID(run.set("/BT-5", code, Subject::given("BT-5")));
    // The amounts now say the new currency (UBL carries it on every amount).
    auto restated =
        run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::RestateCurrencies{}},
                 Subject::implied("BT-5"));
    if (!restated) return std::unexpected(std::move(restated).error());
    return hu::restate_tax_total(run);
}
std::string headline(const SetCurrency&) { return "Change the invoice currency"; }
std::vector<Argument> arguments(const SetCurrency& r) {
    return {Argument::plain(fmt::format("currency {}", hu::trimmed(r.currency)))};
}

}  // namespace tovik_commands::meta::set_currency
