#pragma once

// The argument record of `duplicate_line` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::duplicate_line {

struct DuplicateLine {
    line::LineRef line;
    std::string identifier;

    static constexpr std::string_view NAME = "DuplicateLine";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("identifier", self.identifier,
          action::FieldInfo{.description = "The number the copy stands under.", .term = "BT-126"});
    }
    TOVIK_ACTION_RECORD("duplicate_line", Lines, 1);
};

TOVIK_ACTION_OPERATIONS(DuplicateLine);

}  // namespace tovik_commands::meta::duplicate_line
