#pragma once

// The argument record of `remove_payment_card` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::remove_payment_card {

struct RemovePaymentCard {
    static constexpr std::string_view NAME = "RemovePaymentCard";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    TOVIK_ACTION_RECORD("remove_payment_card", Payment, 3);
};

TOVIK_ACTION_OPERATIONS(RemovePaymentCard);

}  // namespace tovik_commands::meta::remove_payment_card
