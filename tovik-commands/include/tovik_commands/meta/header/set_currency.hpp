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

// Writes the code as the invoice currency with what follows it: the VAT total
// emptied for the recalculation, every amount's currency restated. The code
// is written as given, on the currency list or not (`apply` checks it first);
// an empty code is refused ("BT-5 is missing").
std::expected<void, MetaError> write(Run& run, std::string code);

}  // namespace tovik_commands::meta::set_currency
