#include <morvelpdf_core/format.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

namespace morvelpdf_core {

namespace {

constexpr std::string_view NO_BREAK_SPACE = "\u00a0";

std::string grouped(std::uint64_t whole) {
    const std::string digits = std::to_string(whole);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t left = digits.size() - i;  // digits from here to the end
        if (i > 0 && left % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::string format_money(std::int64_t amount, const Currency& currency) {
    const auto scale = static_cast<std::uint64_t>(currency.scale());
    // The magnitude as unsigned, so that the most negative amount has one too.
    const std::uint64_t magnitude =
        amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    std::string number = grouped(magnitude / scale);
    if (currency.decimals > 0) {
        std::string fraction = std::to_string(magnitude % scale);
        number += ',';
        if (fraction.size() < currency.decimals)
            number.append(currency.decimals - fraction.size(), '0');
        number += fraction;
    }
    const std::string_view sign = amount < 0 ? "-" : "";
    if (currency.symbol_before)
        return fmt::format("{}{}{}{}", sign, currency.symbol, NO_BREAK_SPACE, number);
    return fmt::format("{}{}{}{}", sign, number, NO_BREAK_SPACE, currency.symbol);
}

std::string format_price(const Price& price, const Currency& currency) {
    Currency exact = currency;
    exact.decimals = std::min<std::uint32_t>(price.decimals, 18);
    return format_money(price.units, exact);
}

std::string format_de_number(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Whole quantities, the common case, print as their digits; negative
    // zero keeps its sign below.
    if (std::abs(value) < 1e15 && value == std::trunc(value) &&
        !(value == 0 && std::signbit(value)))
        return fmt::format_int(static_cast<std::int64_t>(value)).str();
    std::string text = fmt::format("{:.3f}", value);
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.'))
        text.pop_back();
    if (auto point = text.find('.'); point != std::string::npos) text[point] = ',';
    return text;
}

}  // namespace morvelpdf_core
