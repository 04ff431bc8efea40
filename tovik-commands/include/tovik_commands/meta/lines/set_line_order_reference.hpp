#pragma once

// The argument record of `set_line_order_reference` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_order_reference {

struct SetLineOrderReference {
    line::LineRef line;
    std::string order_line_reference;

    static constexpr std::string_view NAME = "SetLineOrderReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("order_line_reference", self.order_line_reference,
          action::FieldInfo{.description = "An empty text removes the reference.",
                            .term = "BT-132"});
    }
    TOVIK_ACTION_RECORD("set_line_order_reference", Lines, 1);
};

TOVIK_ACTION_OPERATIONS(SetLineOrderReference);

}  // namespace tovik_commands::meta::set_line_order_reference
