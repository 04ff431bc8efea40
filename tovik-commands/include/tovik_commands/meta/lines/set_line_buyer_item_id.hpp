#pragma once

// The argument record of `set_line_buyer_item_id` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_buyer_item_id {

struct SetLineBuyerItemId {
    line::LineRef line;
    std::string buyer_identifier;

    static constexpr std::string_view NAME = "SetLineBuyerItemId";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("buyer_identifier", self.buyer_identifier,
          action::FieldInfo{.description = "An empty text removes the number.", .term = "BT-156"});
    }
    TOVIK_ACTION_RECORD("set_line_buyer_item_id", Lines, 1);
};

TOVIK_ACTION_OPERATIONS(SetLineBuyerItemId);

}  // namespace tovik_commands::meta::set_line_buyer_item_id
