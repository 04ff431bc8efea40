#pragma once

// Reading amount arguments and checking worked-out amounts.

#include <expected>
#include <string>
#include <string_view>

#include <money/decimal.hpp>
#include <tovik_commands.hpp>

namespace tovik_commands::amount {

// The number of an amount argument, its decimals kept; NotAnAmount otherwise.
std::expected<money::decimal::Decimal, CommandError> parse(std::string_view name,
                                                           std::string_view text);
// The value when it lies within ±10^12; TooLarge otherwise.
std::expected<money::decimal::Decimal, CommandError> within(std::string_view name,
                                                            const money::decimal::Decimal& value);
// The plain text of a decimal, as written into the document.
std::string text(const money::decimal::Decimal& value);

}  // namespace tovik_commands::amount
