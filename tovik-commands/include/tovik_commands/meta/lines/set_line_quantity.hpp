#pragma once

// The argument record of `set_line_quantity` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_quantity {

struct SetLineQuantity {
    line::LineRef line;
    std::string quantity;

    static constexpr std::string_view NAME = "SetLineQuantity";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("quantity", self.quantity, action::FieldInfo{.term = "BT-129"});
    }
    TOVIK_ACTION_RECORD("set_line_quantity", Lines, 0);
};

TOVIK_ACTION_OPERATIONS(SetLineQuantity);

}  // namespace tovik_commands::meta::set_line_quantity
