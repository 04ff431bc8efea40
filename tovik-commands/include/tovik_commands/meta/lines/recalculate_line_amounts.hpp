#pragma once

// The argument record of `recalculate_line_amounts` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::recalculate_line_amounts {

struct RecalculateLineAmounts {
    static constexpr std::string_view NAME = "RecalculateLineAmounts";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    TOVIK_ACTION_RECORD("recalculate_line_amounts", Lines, 1);
};

TOVIK_ACTION_OPERATIONS(RecalculateLineAmounts);

}  // namespace tovik_commands::meta::recalculate_line_amounts
