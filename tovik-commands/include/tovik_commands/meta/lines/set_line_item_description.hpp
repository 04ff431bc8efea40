#pragma once

// The argument record of `set_line_item_description` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_item_description {

struct SetLineItemDescription {
    line::LineRef line;
    std::string description;

    static constexpr std::string_view NAME = "SetLineItemDescription";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("description", self.description,
          action::FieldInfo{.description = "An empty text removes the description.",
                            .term = "BT-154"});
    }
    TOVIK_ACTION_RECORD("set_line_item_description", Lines, 1);
};

TOVIK_ACTION_OPERATIONS(SetLineItemDescription);

}  // namespace tovik_commands::meta::set_line_item_description
