#pragma once

// The argument record of `set_line_period` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_period {

struct SetLinePeriod {
    line::LineRef line;
    std::string start_date;
    std::string end_date;

    static constexpr std::string_view NAME = "SetLinePeriod";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("start_date", self.start_date,
          action::FieldInfo{.description = "An empty text takes the start out.", .term = "BT-134"});
        v("end_date", self.end_date,
          action::FieldInfo{.description = "An empty text takes the end out.", .term = "BT-135"});
    }
    TOVIK_ACTION_RECORD("set_line_period", Lines, 1);
};

TOVIK_ACTION_OPERATIONS(SetLinePeriod);

}  // namespace tovik_commands::meta::set_line_period
