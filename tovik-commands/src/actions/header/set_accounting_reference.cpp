// `set_accounting_reference`: set or empty the buyer's accounting reference.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_accounting_reference.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_accounting_reference {

namespace hu = header_util;
using action::Argument;

std::string_view SetAccountingReference::label() {
    return "Set or empty the buyer's accounting reference";
}
std::string_view SetAccountingReference::doc() {
    return " Sets or clears the buyer's accounting reference for the whole invoice.\n";
}
std::span<const std::string_view> SetAccountingReference::aliases() {
    static constexpr std::string_view ALIASES[] = {"cost centre", "account assignment",
                                                   "accounting reference", "cost unit"};
    return ALIASES;
}
std::span<const std::string_view> SetAccountingReference::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetAccountingReference& r, Run& run) {
    return hu::put(run, "/BT-19", r.buyer_accounting_reference, "BT-19");
}
std::string headline(const SetAccountingReference&) { return "Change the accounting reference"; }
std::vector<Argument> arguments(const SetAccountingReference& r) {
    const auto text = hu::trimmed(r.buyer_accounting_reference);
    if (text.empty()) return {Argument::plain("Buchungsreferenz entfernt")};
    return {Argument::plain(fmt::format("Kontierung {}", text))};
}

}  // namespace tovik_commands::meta::set_accounting_reference
