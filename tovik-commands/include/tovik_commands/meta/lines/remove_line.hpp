#pragma once

// The argument record of `remove_line` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::remove_line {

struct RemoveLine {
    line::LineRef line;

    static constexpr std::string_view NAME = "RemoveLine";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
    }
    TOVIK_ACTION_RECORD("remove_line", Lines, 0);
};

TOVIK_ACTION_OPERATIONS(RemoveLine);

}  // namespace tovik_commands::meta::remove_line
