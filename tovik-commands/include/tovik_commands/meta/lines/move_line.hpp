#pragma once

// The argument record of `move_line` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::move_line {

struct MoveLine {
    line::LineRef line;
    std::optional<line::LineRef> before;

    static constexpr std::string_view NAME = "MoveLine";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("before", self.before,
          action::FieldInfo{.description =
                                "Which line it moves in front of. Nothing means to the end."});
    }
    TOVIK_ACTION_RECORD("move_line", Lines, 2);
};

TOVIK_ACTION_OPERATIONS(MoveLine);

}  // namespace tovik_commands::meta::move_line
