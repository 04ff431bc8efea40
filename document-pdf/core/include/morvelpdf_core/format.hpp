#pragma once

// German number and money texts, as every printed amount is written.

#include <cstdint>
#include <string>

#include <morvelpdf_core/invoice.hpp>

namespace morvelpdf_core {

// "1.234,56 €": the amount in minor units, thousands grouped with ".", the
// decimals after ",", the symbol joined by a no-break space.
std::string format_money(std::int64_t amount, const Currency& currency);

// A price with all its decimals, written as `format_money` writes amounts:
// "0,1212 €", "36.109,00 HUF".
std::string format_price(const Price& price, const Currency& currency);

// "7,5": at most three decimals, no trailing zeros after the comma, no grouping.
std::string format_de_number(double value);

}  // namespace morvelpdf_core
