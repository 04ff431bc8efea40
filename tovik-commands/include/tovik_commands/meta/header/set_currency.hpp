#pragma once

// The argument record of `set_currency` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_currency {

struct SetCurrency {
    std::string currency;

    static constexpr std::string_view NAME = "SetCurrency";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("currency", self.currency, action::FieldInfo{.term = "BT-5"});
    }
    TOVIK_ACTION_RECORD("set_currency", Document, 2);
};

TOVIK_ACTION_OPERATIONS(SetCurrency);

}  // namespace tovik_commands::meta::set_currency
