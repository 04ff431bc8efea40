#pragma once

// The argument record of `set_line_attribute` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_attribute {

struct SetLineAttribute {
    line::LineRef line;
    std::string name;
    std::string value;

    static constexpr std::string_view NAME = "SetLineAttribute";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("name", self.name,
          action::FieldInfo{.description = "The name the attribute stands under today.",
                            .term = "BT-160"});
        v("value", self.value,
          action::FieldInfo{.description = "An empty text takes the value out.", .term = "BT-161"});
    }
    TOVIK_ACTION_RECORD("set_line_attribute", Lines, 3);
};

TOVIK_ACTION_OPERATIONS(SetLineAttribute);

}  // namespace tovik_commands::meta::set_line_attribute
