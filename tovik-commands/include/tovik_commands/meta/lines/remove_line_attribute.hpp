#pragma once

// The argument record of `remove_line_attribute` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::remove_line_attribute {

struct RemoveLineAttribute {
    line::LineRef line;
    std::string name;

    static constexpr std::string_view NAME = "RemoveLineAttribute";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("name", self.name,
          action::FieldInfo{.description = "The name the attribute stands under.",
                            .term = "BT-160"});
    }
    TOVIK_ACTION_RECORD("remove_line_attribute", Lines, 3);
};

TOVIK_ACTION_OPERATIONS(RemoveLineAttribute);

}  // namespace tovik_commands::meta::remove_line_attribute
