#pragma once

// The argument record of `add_line_attribute` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::add_line_attribute {

struct AddLineAttribute {
    line::LineRef line;
    std::string name;
    std::string value;

    static constexpr std::string_view NAME = "AddLineAttribute";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("name", self.name, action::FieldInfo{.term = "BT-160"});
        v("value", self.value, action::FieldInfo{.term = "BT-161"});
    }
    TOVIK_ACTION_RECORD("add_line_attribute", Lines, 2);
};

TOVIK_ACTION_OPERATIONS(AddLineAttribute);

}  // namespace tovik_commands::meta::add_line_attribute
