#pragma once

// The argument record of `set_seller_name` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_seller_name {

struct SetSellerName {
    std::string name;
    std::optional<std::string> trading_name;

    static constexpr std::string_view NAME = "SetSellerName";
    static constexpr std::string_view DESCRIPTION =
        "Both names of the seller. A trading name the call does not name stays as\nit is; an empty "
        "text removes it.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("name", self.name, action::FieldInfo{.term = "BT-27"});
        v("trading_name", self.trading_name, action::FieldInfo{.term = "BT-28"});
    }
    TOVIK_ACTION_RECORD("set_seller_name", Parties, 1);
};

TOVIK_ACTION_OPERATIONS(SetSellerName);

}  // namespace tovik_commands::meta::set_seller_name
