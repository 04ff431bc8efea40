#pragma once

// The argument record of `set_purchase_order_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_purchase_order_reference {

struct SetPurchaseOrderReference {
    std::string purchase_order_reference;

    static constexpr std::string_view NAME = "SetPurchaseOrderReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("purchase_order_reference", self.purchase_order_reference,
          action::FieldInfo{.description = "An empty text removes the order number.",
                            .term = "BT-13",
                            .index_of = "",
                            .group = "",
                            .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_purchase_order_reference";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetPurchaseOrderReference& record, Run& run);
std::string headline(const SetPurchaseOrderReference& record);
std::vector<action::Argument> arguments(const SetPurchaseOrderReference& record);

}  // namespace tovik_commands::meta::set_purchase_order_reference
