#pragma once

// The argument record of `set_line_price` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_price {

struct SetLinePrice {
    line::LineRef line;
    std::string net_price;
    std::optional<std::string> price_discount;
    std::optional<std::string> gross_price;
    std::optional<std::string> base_quantity;
    std::optional<std::string> base_quantity_unit;

    static constexpr std::string_view NAME = "SetLinePrice";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("net_price", self.net_price, action::FieldInfo{.term = "BT-146"});
        v("price_discount", self.price_discount,
          action::FieldInfo{.description = "Left out, the discount is worked out from the gross "
                                           "price, so the\nthree prices still add up.",
                            .term = "BT-147"});
        v("gross_price", self.gross_price, action::FieldInfo{.term = "BT-148"});
        v("base_quantity", self.base_quantity,
          action::FieldInfo{.description = "The quantity the price holds for — per 100 pieces, per "
                                           "tonne. It\ndivides the line amount.",
                            .term = "BT-149"});
        v("base_quantity_unit", self.base_quantity_unit, action::FieldInfo{.term = "BT-150"});
    }
    TOVIK_ACTION_RECORD("set_line_price", Lines, 0);
};

TOVIK_ACTION_OPERATIONS(SetLinePrice);

}  // namespace tovik_commands::meta::set_line_price
