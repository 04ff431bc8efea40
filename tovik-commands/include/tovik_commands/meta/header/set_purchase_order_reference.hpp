#pragma once

// The argument record of `set_purchase_order_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_purchase_order_reference {

struct SetPurchaseOrderReference {
    std::string purchase_order_reference;

    static constexpr std::string_view NAME = "SetPurchaseOrderReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("purchase_order_reference", self.purchase_order_reference,
          action::FieldInfo{.description = "An empty text removes the order number.",
                            .term = "BT-13"});
    }
    TOVIK_ACTION_RECORD("set_purchase_order_reference", Document, 0);
};

TOVIK_ACTION_OPERATIONS(SetPurchaseOrderReference);

}  // namespace tovik_commands::meta::set_purchase_order_reference
