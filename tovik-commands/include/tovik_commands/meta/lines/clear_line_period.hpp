#pragma once

// The argument record of `clear_line_period` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::clear_line_period {

struct ClearLinePeriod {
    line::LineRef line;

    static constexpr std::string_view NAME = "ClearLinePeriod";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
    }
    TOVIK_ACTION_RECORD("clear_line_period", Lines, 3);
};

TOVIK_ACTION_OPERATIONS(ClearLinePeriod);

}  // namespace tovik_commands::meta::clear_line_period
