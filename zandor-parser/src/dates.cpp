#include <zandor_parser/dates.hpp>

#include "int128.hpp"

#include <limits>
#include <string>

namespace zandor_parser::dates {

namespace {

i128 floor_div(i128 a, i128 b) {
    i128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days from 1970-01-01 to the first of the given month (month 1 to 12).
i128 days_from_civil(i128 y, i128 m) {
    y -= m <= 2;
    const i128 era = floor_div(y, 400);
    const i128 yoe = y - era * 400;
    const i128 mp = (m + 9) % 12;
    const i128 doy = (153 * mp + 2) / 5;  // day of year of the 1st
    const i128 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Two (or four) digits at s[at..at+len), or none.
std::optional<int> digits(std::string_view s, std::size_t at, std::size_t len) {
    if (at + len > s.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = at; i < at + len; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

std::optional<std::int64_t> instant_from_fields(std::int64_t year_in, std::int64_t month,
                                                std::int64_t day, std::int64_t hour,
                                                std::int64_t minute, std::int64_t second,
                                                std::int64_t millisecond,
                                                std::int64_t offset_minutes) {
    // 64-bit fields keep every intermediate far inside the 128-bit range.
    const i128 year = year_in;
    const i128 n = 12 * year + month - 1;
    const i128 y = floor_div(n, 12);
    const i128 m = n - 12 * y + 1;
    const i128 days = days_from_civil(y, m) + day - 1;
    const i128 ms = days * 86'400'000 + ((i128{hour} * 60 + minute) * 60 + second) * 1000 +
                    millisecond - i128{offset_minutes} * 60'000;
    if (ms > std::numeric_limits<std::int64_t>::max() ||
        ms < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return static_cast<std::int64_t>(ms);
}

std::optional<std::int64_t> parse_pdf_date(std::string_view text) {
    if (text.substr(0, 2) != "D:") return std::nullopt;
    if (text.size() >= 4 && text.ends_with("''")) return std::nullopt;
    std::string_view s = text.substr(2);
    if (!s.empty() && s.back() == '\'') s.remove_suffix(1);
    const std::size_t m = s.size();

    auto year = digits(s, 0, 4);
    if (!year) return std::nullopt;
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
    const std::size_t at[5] = {4, 6, 8, 10, 12};
    int* field[5] = {&month, &day, &hour, &minute, &second};
    for (int i = 0; i < 5; ++i) {
        if (m < at[i] + 1) break;
        auto v = digits(s, at[i], 2);
        if (!v) return std::nullopt;
        *field[i] = *v;
    }
    int offset = 0;
    if (m >= 15) {
        const char sign = s[14];
        if (sign != '+' && sign != '-' && sign != 'Z') return std::nullopt;
        int oh = 0, om = 0;
        if (m >= 16) {
            auto v = digits(s, 15, 2);
            if (!v) return std::nullopt;
            oh = *v;
        }
        if (m >= 18 && s[17] != '\'') return std::nullopt;
        if (m >= 19) {
            auto v = digits(s, 18, 2);
            if (!v || m > 20) return std::nullopt;
            om = *v;
        }
        if (sign == 'Z') {
            if (oh != 0 || om != 0) return std::nullopt;
        } else {
            offset = (oh * 60 + om) * (sign == '+' ? 1 : -1);
        }
    }
    return instant_from_fields(*year, month, day, hour, minute, second, 0, offset);
}

}  // namespace zandor_parser::dates
