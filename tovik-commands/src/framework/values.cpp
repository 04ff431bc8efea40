// Amount and date arguments.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/date.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "framework/text.hpp"

namespace tovik_commands::amount {

using money::decimal::Decimal;

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The count of decimals when the text is in the lexical space of xs:decimal
// (XML Schema 1.0 Part 2, 3.2.3.1: an optional sign, digits with at most one
// period, a digit on at least one side of it; no exponent, no grouping).
std::optional<std::size_t> decimals_of(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t whole = 0;
    while (i < text.size() && digit(text[i])) ++i, ++whole;
    std::size_t decimals = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && digit(text[i])) ++i, ++decimals;
    }
    if (i != text.size() || whole + decimals == 0) return std::nullopt;
    return decimals;
}

// Whether a number in exponent form (xs:double's lexical form: a mantissa in
// decimal form, then "e" or "E" and a whole number) lies beyond what a
// decimal holds; nothing when the text is not in that form.
std::optional<bool> exponent_beyond_decimal(std::string_view text) {
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string_view::npos || !decimals_of(text.substr(0, e))) return std::nullopt;
    std::string_view power = text.substr(e + 1);
    bool negative = false;
    if (!power.empty() && (power.front() == '+' || power.front() == '-')) {
        negative = power.front() == '-';
        power.remove_prefix(1);
    }
    if (power.empty()) return std::nullopt;
    // Saturated: an exponent of a billion says as much as a larger one.
    constexpr std::int64_t SATURATED = 1'000'000'000;
    std::int64_t exponent = 0;
    for (char c : power) {
        if (!digit(c)) return std::nullopt;
        exponent = std::min(SATURATED, exponent * 10 + (c - '0'));
    }
    if (negative) exponent = -exponent;
    std::string_view mantissa = text.substr(0, e);
    if (mantissa.front() == '+' || mantissa.front() == '-') mantissa.remove_prefix(1);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    std::string digits(mantissa.substr(0, point));
    if (point < mantissa.size()) digits.append(mantissa.substr(point + 1));
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return false;
    // The power of ten of the leading digit, against the 29 digits of the
    // largest decimal.
    const std::int64_t lead =
        static_cast<std::int64_t>(point) - 1 - static_cast<std::int64_t>(first) + exponent;
    constexpr std::string_view LARGEST = "79228162514264337593543950335";
    constexpr auto LARGEST_LEAD = static_cast<std::int64_t>(LARGEST.size()) - 1;
    if (lead != LARGEST_LEAD) return lead > LARGEST_LEAD;
    std::string whole = digits.substr(first, LARGEST.size());
    whole.resize(LARGEST.size(), '0');
    if (whole != LARGEST) return whole > LARGEST;
    return digits.find_first_not_of('0', first + LARGEST.size()) != std::string::npos;
}

}  // namespace

std::expected<Decimal, CommandError> parse(std::string_view name, std::string_view text) {
    // The value space's white space is collapsed, so blanks around the number
    // belong to no digit.
    const std::string_view number = text::trim(text);
    const auto decimals = decimals_of(number);
    if (!decimals) {
        // An exponent is no part of a decimal number, so such a number is
        // refused, with the words that say how to write it.
        if (const auto beyond = exponent_beyond_decimal(number)) {
            if (*beyond) return std::unexpected(CommandError::too_large(name, std::string(number)));
            return std::unexpected(CommandError::exponent(name, std::string(text)));
        }
        return std::unexpected(CommandError::not_an_amount(name, std::string(text)));
    }
    // What the decimal type cannot hold exactly is refused, never rounded
    // into another number.
    if (*decimals > Decimal::MAX_SCALE)
        return std::unexpected(CommandError::too_precise(name, std::string(text)));
    auto value = Decimal::parse(number);
    if (!value) return std::unexpected(CommandError::too_large(name, std::string(number)));
    if (value->scale() != *decimals)
        return std::unexpected(CommandError::too_precise(name, std::string(text)));
    // A zero has no sign to carry into the document: "-0" is written "0".
    if (value->is_zero() && value->is_negative()) return value->negated();
    return *value;
}

std::expected<Decimal, CommandError> within(std::string_view name, const Decimal& value) {
    static const Decimal LIMIT(1'000'000'000'000, 0);
    if (value > LIMIT || value < LIMIT.negated())
        return std::unexpected(CommandError::too_large(name, value.to_string_fixed(2)));
    return value;
}

std::string text(const Decimal& value) { return value.to_string(); }

}  // namespace tovik_commands::amount

namespace tovik_commands::date {

std::expected<tovik_format_en16931::date::Date, CommandError> parse(std::string_view name,
                                                                    std::string_view text) {
    auto fail = [&] { return std::unexpected(CommandError::not_a_date(name, std::string(text))); };
    auto date = tovik_format_en16931::date::parse(text);
    if (!date) return fail();
    if (date->year < 1 || date->month < 1 || date->month > 12 || date->day < 1) return fail();
    static constexpr std::uint32_t DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::uint32_t last = DAYS[date->month - 1];
    const bool leap = date->year % 4 == 0 && (date->year % 100 != 0 || date->year % 400 == 0);
    if (date->month == 2 && leap) last = 29;
    if (date->day > last) return fail();
    return *date;
}

}  // namespace tovik_commands::date
