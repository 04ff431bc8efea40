#pragma once

// The argument record of `set_sales_order_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_sales_order_reference {

struct SetSalesOrderReference {
    std::string sales_order_reference;

    static constexpr std::string_view NAME = "SetSalesOrderReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("sales_order_reference", self.sales_order_reference,
          action::FieldInfo{.description = "An empty text removes the sales order number.",
                            .term = "BT-14"});
    }
    TOVIK_ACTION_RECORD("set_sales_order_reference", Document, 2);
};

TOVIK_ACTION_OPERATIONS(SetSalesOrderReference);

}  // namespace tovik_commands::meta::set_sales_order_reference
