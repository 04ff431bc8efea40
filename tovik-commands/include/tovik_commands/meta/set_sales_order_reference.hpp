#pragma once

// The argument record of `set_sales_order_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_sales_order_reference {

struct SetSalesOrderReference {
    std::string sales_order_reference;

    static constexpr std::string_view NAME = "SetSalesOrderReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("sales_order_reference", self.sales_order_reference,
          action::FieldInfo{.description = "An empty text removes the sales order number.",
                            .term = "BT-14",
                            .index_of = "",
                            .group = "",
                            .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_sales_order_reference";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetSalesOrderReference& record, Run& run);
std::string headline(const SetSalesOrderReference& record);
std::vector<action::Argument> arguments(const SetSalesOrderReference& record);

}  // namespace tovik_commands::meta::set_sales_order_reference
