#pragma once

// The argument record of `set_rounding_amount` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_rounding_amount {

struct SetRoundingAmount {
    std::string rounding_amount;

    static constexpr std::string_view NAME = "SetRoundingAmount";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("rounding_amount", self.rounding_amount,
          action::FieldInfo{.description = "An empty text removes the rounding amount.",
                            .term = "BT-114"});
    }
    TOVIK_ACTION_RECORD("set_rounding_amount", Totals, 3);
};

TOVIK_ACTION_OPERATIONS(SetRoundingAmount);

}  // namespace tovik_commands::meta::set_rounding_amount
