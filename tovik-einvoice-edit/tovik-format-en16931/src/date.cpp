#include <tovik_format_en16931/date.hpp>

#include <fmt/format.h>
#include <tovik_common/text.hpp>

#include "text.hpp"

namespace tovik_format_en16931::date {
namespace {

using tovik_common::text::is_ascii_digit;

std::optional<std::uint32_t> digits(std::string_view s) {
    std::uint32_t v = 0;
    for (char c : s) {
        if (!is_ascii_digit(c)) return std::nullopt;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return v;
}

// Two digits, or "+" and one digit.
std::optional<std::uint32_t> two(std::string_view s) {
    if (s[0] == '+') return digits(s.substr(1));
    return digits(s);
}

// Four digits, or "+" or "-" and three digits.
std::optional<std::int32_t> year(std::string_view s) {
    if (s[0] == '+' || s[0] == '-') {
        auto v = digits(s.substr(1));
        if (!v) return std::nullopt;
        return s[0] == '-' ? -static_cast<std::int32_t>(*v) : static_cast<std::int32_t>(*v);
    }
    auto v = digits(s);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

}  // namespace

std::optional<Date> parse(std::string_view input) {
    const std::string_view s = text::trim(input);
    if (s.size() == 10) {
        if (s[4] != '-' || s[7] != '-') return std::nullopt;
        auto y = year(s.substr(0, 4));
        auto m = two(s.substr(5, 2));
        auto d = two(s.substr(8, 2));
        if (!y || !m || !d) return std::nullopt;
        return Date{*y, *m, *d};
    }
    if (s.size() == 8) {
        auto y = digits(s.substr(0, 4));
        auto m = digits(s.substr(4, 2));
        auto d = digits(s.substr(6, 2));
        if (!y || !m || !d) return std::nullopt;
        return Date{static_cast<std::int32_t>(*y), *m, *d};
    }
    return std::nullopt;
}

std::string write(DateStyle style, const Date& date) {
    // The year takes four characters with its sign, as "-024" for -24.
    const std::string year = fmt::format("{:04}", date.year);
    if (style == DateStyle::Hyphenated)
        return fmt::format("{}-{:02}-{:02}", year, date.month, date.day);
    return fmt::format("{}{:02}{:02}", year, date.month, date.day);
}

}  // namespace tovik_format_en16931::date
