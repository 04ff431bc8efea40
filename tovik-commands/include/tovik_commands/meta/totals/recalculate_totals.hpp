#pragma once

// The argument record of `recalculate_totals` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::recalculate_totals {

struct RecalculateTotals {
    static constexpr std::string_view NAME = "RecalculateTotals";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    TOVIK_ACTION_RECORD("recalculate_totals", Totals, 1);
};

TOVIK_ACTION_OPERATIONS(RecalculateTotals);

}  // namespace tovik_commands::meta::recalculate_totals
