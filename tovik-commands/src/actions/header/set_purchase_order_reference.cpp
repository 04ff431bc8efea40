// `set_purchase_order_reference`: set or empty the purchase order number.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_purchase_order_reference.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_purchase_order_reference {

namespace hu = header_util;
using action::Argument;

std::string_view SetPurchaseOrderReference::label() {
    return "Set or empty the purchase order number";
}
std::string_view SetPurchaseOrderReference::doc() {
    return " Sets or clears the purchase order number.\n";
}
std::span<const std::string_view> SetPurchaseOrderReference::aliases() {
    static constexpr std::string_view ALIASES[] = {"order number", "order reference",
                                                   "purchase order", "order of the customer"};
    return ALIASES;
}
std::span<const std::string_view> SetPurchaseOrderReference::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetPurchaseOrderReference& r, Run& run) {
    return hu::put(run, "/BT-13", r.purchase_order_reference, "BT-13");
}
std::string headline(const SetPurchaseOrderReference&) {
    return "Change the purchase order number";
}
std::vector<Argument> arguments(const SetPurchaseOrderReference& r) {
    const auto text = hu::trimmed(r.purchase_order_reference);
    if (text.empty()) return {Argument::plain("Bestellnummer entfernt")};
    return {Argument::plain(fmt::format("Bestellung {}", text))};
}

}  // namespace tovik_commands::meta::set_purchase_order_reference
