#pragma once

// The shared body of the actions that set one document total that is not
// derived (paid amount, rounding amount, VAT in the accounting currency).

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <tovik_commands/meta.hpp>

namespace tovik_commands::meta::totals_amount {

// Why an amount argument is refused.
struct NotANumber {
    std::string text;  // the trimmed argument
    // "\"12.345\" is not an amount with at most two decimals"
    std::string message() const;
};

// The trimmed text as an amount with at most two decimals, written with
// exactly two; `NotANumber` otherwise, TooLarge beyond ±10^12 when `range`.
std::expected<std::string, MetaError> cents(std::string_view trimmed, std::string_view term,
                                            bool range);

}  // namespace tovik_commands::meta::totals_amount
