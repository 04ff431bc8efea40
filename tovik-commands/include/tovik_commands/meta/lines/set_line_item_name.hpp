#pragma once

// The argument record of `set_line_item_name` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_item_name {

struct SetLineItemName {
    line::LineRef line;
    std::string name;

    static constexpr std::string_view NAME = "SetLineItemName";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("name", self.name, action::FieldInfo{.term = "BT-153"});
    }
    TOVIK_ACTION_RECORD("set_line_item_name", Lines, 0);
};

TOVIK_ACTION_OPERATIONS(SetLineItemName);

}  // namespace tovik_commands::meta::set_line_item_name
