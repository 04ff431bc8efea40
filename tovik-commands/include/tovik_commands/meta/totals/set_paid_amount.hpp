#pragma once

// The argument record of `set_paid_amount` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_paid_amount {

struct SetPaidAmount {
    std::string paid_amount;

    static constexpr std::string_view NAME = "SetPaidAmount";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("paid_amount", self.paid_amount,
          action::FieldInfo{.description = "An empty text removes the prepayment.",
                            .term = "BT-113"});
    }
    TOVIK_ACTION_RECORD("set_paid_amount", Totals, 1);
};

TOVIK_ACTION_OPERATIONS(SetPaidAmount);

}  // namespace tovik_commands::meta::set_paid_amount
