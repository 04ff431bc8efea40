#pragma once

// The argument record of `set_payment_card` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <type_traits>

namespace tovik_commands::meta::set_payment_card {

std::string masked(std::string_view number);

struct SetPaymentCard {
    std::string primary_account_number;
    std::optional<std::string> holder_name;

    static constexpr std::string_view NAME = "SetPaymentCard";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("primary_account_number", self.primary_account_number,
          action::FieldInfo{.term = "BT-87"});
        v("holder_name", self.holder_name,
          action::FieldInfo{.description = "An empty text removes the card holder; a field that is "
                                           "not named\nstays as it is.",
                            .term = "BT-88"});
        if constexpr (!std::is_const_v<Self>)
            self.primary_account_number = masked(self.primary_account_number);
    }
    TOVIK_ACTION_RECORD("set_payment_card", Payment, 3);
};

// The card number with every digit but the first six and the last four
// masked, so that no full card number is ever stored or shown.
std::string masked(std::string_view number);

TOVIK_ACTION_OPERATIONS(SetPaymentCard);

}  // namespace tovik_commands::meta::set_payment_card
