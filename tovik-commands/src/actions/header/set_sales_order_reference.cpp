// `set_sales_order_reference`: set or empty the sales order number.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_sales_order_reference.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_sales_order_reference {

namespace hu = header_util;
using action::Argument;

std::string_view SetSalesOrderReference::label() { return "Set or empty the sales order number"; }
std::string_view SetSalesOrderReference::doc() {
    return " Sets or clears the seller's own order number.\n";
}
std::span<const std::string_view> SetSalesOrderReference::aliases() {
    static constexpr std::string_view ALIASES[] = {"sales order number", "own order number",
                                                   "order reference"};
    return ALIASES;
}
std::span<const std::string_view> SetSalesOrderReference::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetSalesOrderReference& r, Run& run) {
    return hu::put(run, "/BT-14", r.sales_order_reference, "BT-14");
}
std::string headline(const SetSalesOrderReference&) { return "Change the sales order number"; }
std::vector<Argument> arguments(const SetSalesOrderReference& r) {
    const auto text = hu::trimmed(r.sales_order_reference);
    if (text.empty()) return {Argument::plain("Auftragsnummer entfernt")};
    return {Argument::plain(fmt::format("Auftrag {}", text))};
}

}  // namespace tovik_commands::meta::set_sales_order_reference
