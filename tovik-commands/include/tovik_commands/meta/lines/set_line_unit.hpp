#pragma once

// The argument record of `set_line_unit` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_unit {

struct SetLineUnit {
    line::LineRef line;
    std::string quantity_unit;

    static constexpr std::string_view NAME = "SetLineUnit";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("quantity_unit", self.quantity_unit, action::FieldInfo{.term = "BT-130"});
    }
    TOVIK_ACTION_RECORD("set_line_unit", Lines, 1);
};

TOVIK_ACTION_OPERATIONS(SetLineUnit);

}  // namespace tovik_commands::meta::set_line_unit
