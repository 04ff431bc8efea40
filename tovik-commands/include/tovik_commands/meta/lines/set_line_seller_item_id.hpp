#pragma once

// The argument record of `set_line_seller_item_id` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_seller_item_id {

struct SetLineSellerItemId {
    line::LineRef line;
    std::string seller_identifier;

    static constexpr std::string_view NAME = "SetLineSellerItemId";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("seller_identifier", self.seller_identifier,
          action::FieldInfo{.description = "An empty text removes the number.", .term = "BT-155"});
    }
    TOVIK_ACTION_RECORD("set_line_seller_item_id", Lines, 1);
};

TOVIK_ACTION_OPERATIONS(SetLineSellerItemId);

}  // namespace tovik_commands::meta::set_line_seller_item_id
