#pragma once

// The argument record of `set_buyer_name` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_buyer_name {

struct SetBuyerName {
    std::string name;
    std::optional<std::string> trading_name;

    static constexpr std::string_view NAME = "SetBuyerName";
    static constexpr std::string_view DESCRIPTION =
        "Both names of the buyer. A trading name the call does not name stays as\nit is; an empty "
        "text removes it.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("name", self.name, action::FieldInfo{.term = "BT-44"});
        v("trading_name", self.trading_name, action::FieldInfo{.term = "BT-45"});
    }
    TOVIK_ACTION_RECORD("set_buyer_name", Parties, 0);
};

TOVIK_ACTION_OPERATIONS(SetBuyerName);

}  // namespace tovik_commands::meta::set_buyer_name
