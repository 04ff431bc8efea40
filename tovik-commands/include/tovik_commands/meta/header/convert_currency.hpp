#pragma once

// The argument record of `convert_currency` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <money/decimal.hpp>
#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_format_en16931/form.hpp>

namespace tovik_commands::meta::convert_currency {

struct ConvertCurrency {
    std::string currency;
    std::string rate;

    static constexpr std::string_view NAME = "ConvertCurrency";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("currency", self.currency, action::FieldInfo{.term = "BT-5"});
        v("rate", self.rate,
          action::FieldInfo{
              .description = "What one unit of the currency the invoice is written in is worth in "
                             "the\nnew one. Every amount is multiplied by it."});
    }
    TOVIK_ACTION_RECORD("convert_currency", Document, 2);
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { Rate, SameCurrency, AccountingCurrency };
    Kind kind = Kind::Rate;
    std::string text{};
    std::string currency{};
    std::string message() const;
};

// One value to convert: its value-slot key, its term and the new text.
struct Conversion {
    std::string key;
    std::string_view term;
    std::string text;
};

// Gathers the stated amounts of the group and its subgroups, converted at the
// rate, in form order; derived amounts are left to the recalculation.
std::expected<void, MetaError> collect(const tovik_format_en16931::form::FormGroup& group,
                                       const money::decimal::Decimal& rate,
                                       std::vector<Conversion>& entries);

TOVIK_ACTION_OPERATIONS(ConvertCurrency);

}  // namespace tovik_commands::meta::convert_currency
