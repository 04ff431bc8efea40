// Lexical forms of XML Schema numbers, dates, times, Gregorian values and
// durations, and the canonical forms that a cast to xs:string gives.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <tovik_common/text.hpp>

#include <schematron_xpath/value.hpp>
#include "text.hpp"

namespace schematron_xpath::value {

using detail::is_ascii_digit;

namespace {

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!is_ascii_digit(c)) return false;
    return true;
}

int two_digits(std::string_view s, std::size_t at) {
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// Exactly two digits.
std::optional<int> parse2(std::string_view s) {
    if (s.size() != 2 || !all_digits(s)) return std::nullopt;
    return two_digits(s, 0);
}

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

int detail::month_length(std::int64_t year, int month) {
    static constexpr int LEN[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap(year)) return 29;
    return LEN[month - 1];
}

using detail::floor_div;
using detail::month_length;

// ---------------------------------------------------------------------------
// Calendar

Int128 day_number(std::int64_t year, int month, int day) {
    Int128 y = month <= 2 ? Int128(year) - 1 : Int128(year);
    Int128 era = floor_div(y, 400);
    Int128 yoe = y - 400 * era;
    Int128 doy = (153 * ((month + 9) % 12) + 2) / 5 + day - 1;
    Int128 doe = 365 * yoe + yoe / 4 - yoe / 100 + doy;
    return 146097 * era + doe - 719468;
}

namespace {
struct Ymd {
    std::int64_t year;
    int month;
    int day;
};

// Inverse of day_number.
Ymd civil_from_days(Int128 z) {
    z += 719468;
    Int128 era = floor_div(z, 146097);
    Int128 doe = z - era * 146097;
    Int128 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    Int128 y = yoe + era * 400;
    Int128 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    Int128 mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    if (m <= 2) y += 1;
    return {static_cast<std::int64_t>(y), m, d};
}
}  // namespace

// ---------------------------------------------------------------------------
// Parsers

std::optional<TzSplit> split_tz(std::string_view text) {
    if (text.empty()) return TzSplit{text, std::nullopt};
    if (text.back() == 'Z') return TzSplit{text.substr(0, text.size() - 1), 0};
    std::size_t n = text.size();
    if (n >= 6 && (text[n - 6] == '+' || text[n - 6] == '-') && text[n - 3] == ':') {
        std::string_view hh = text.substr(n - 5, 2);
        std::string_view mm = text.substr(n - 2, 2);
        if (!all_digits(hh) || !all_digits(mm)) return std::nullopt;
        int h = two_digits(hh, 0);
        int m = two_digits(mm, 0);
        if (h > 14 || m > 59 || (h == 14 && m != 0)) return std::nullopt;
        int offset = h * 60 + m;
        return TzSplit{text.substr(0, n - 6), text[n - 6] == '-' ? -offset : offset};
    }
    return TzSplit{text, std::nullopt};
}

std::optional<std::int64_t> parse_year(std::string_view text) {
    bool neg = false;
    if (!text.empty() && text[0] == '-') {
        neg = true;
        text.remove_prefix(1);
    }
    if (text.size() < 4 || !all_digits(text)) return std::nullopt;
    if (text.size() > 4 && text[0] == '0') return std::nullopt;
    if (text.size() > 12) return std::nullopt;
    std::int64_t y = 0;
    for (char c : text) y = y * 10 + (c - '0');
    if (y > 100000000000LL) return std::nullopt;
    return neg ? -y : y;
}

namespace {
// Year, month, day of "[-]YYYY-MM-DD" without time zone or white space.
std::optional<DateParts> parse_date_body(std::string_view rest) {
    std::string_view sign;
    if (!rest.empty() && rest[0] == '-') {
        sign = rest.substr(0, 1);
        rest.remove_prefix(1);
    }
    std::size_t d = rest.rfind('-');
    if (d == std::string_view::npos) return std::nullopt;
    std::size_t m = rest.substr(0, d).rfind('-');
    if (m == std::string_view::npos) return std::nullopt;
    std::string year_text = std::string(sign) + std::string(rest.substr(0, m));
    auto year = parse_year(year_text);
    auto month = parse2(rest.substr(m + 1, d - m - 1));
    auto day = parse2(rest.substr(d + 1));
    if (!year || !month || !day) return std::nullopt;
    if (*month < 1 || *month > 12) return std::nullopt;
    if (*day < 1 || *day > month_length(*year, *month)) return std::nullopt;
    return DateParts{*year, *month, *day, std::nullopt};
}
}  // namespace

std::optional<DateParts> parse_date_lex(std::string_view text) {
    auto split = split_tz(tovik_common::text::trim(text));
    if (!split) return std::nullopt;
    auto parts = parse_date_body(split->rest);
    if (!parts) return std::nullopt;
    parts->tz = split->tz;
    return parts;
}

std::optional<TimeParts> parse_time_lex(std::string_view text) {
    auto split = split_tz(tovik_common::text::trim(text));
    if (!split) return std::nullopt;
    std::string_view r = split->rest;
    if (r.size() < 8 || r[2] != ':' || r[5] != ':') return std::nullopt;
    if (!is_ascii_digit(r[0]) || !is_ascii_digit(r[1]) || !is_ascii_digit(r[3]) ||
        !is_ascii_digit(r[4]))
        return std::nullopt;
    std::string_view sec = r.substr(6);
    if (sec.size() < 2 || !is_ascii_digit(sec[0]) || !is_ascii_digit(sec[1])) return std::nullopt;
    if (sec.size() > 2 && (sec[2] != '.' || !all_digits(sec.substr(3)))) return std::nullopt;
    double seconds = 0;
    auto res = std::from_chars(sec.data(), sec.data() + sec.size(), seconds);
    if (res.ec != std::errc{} || res.ptr != sec.data() + sec.size()) return std::nullopt;
    int hour = two_digits(r, 0);
    int minute = two_digits(r, 3);
    if (hour == 24) {
        if (minute != 0 || seconds != 0) return std::nullopt;
        return TimeParts{0, 0, 0, split->tz};
    }
    if (hour > 23 || minute > 59 || seconds >= 60) return std::nullopt;
    return TimeParts{hour, minute, seconds, split->tz};
}

std::optional<DateTimeParts> parse_datetime_lex(std::string_view text) {
    std::string_view t = tovik_common::text::trim(text);
    std::size_t at = t.find('T');
    if (at == std::string_view::npos) return std::nullopt;
    auto date = parse_date_lex(t.substr(0, at));
    if (!date || date->tz) return std::nullopt;
    std::string_view time_text = t.substr(at + 1);
    auto time = parse_time_lex(time_text);
    if (!time) return std::nullopt;
    DateTimeParts p{date->year,   date->month,   date->day, time->hour,
                    time->minute, time->seconds, time->tz};
    if (time_text.starts_with("24")) {
        Ymd next = civil_from_days(day_number(p.year, p.month, p.day) + 1);
        p.year = next.year;
        p.month = next.month;
        p.day = next.day;
    }
    return p;
}

std::optional<GParts> parse_gyear(std::string_view text) {
    auto split = split_tz(tovik_common::text::trim(text));
    if (!split) return std::nullopt;
    auto y = parse_year(split->rest);
    if (!y) return std::nullopt;
    return GParts{*y, 1, 1, split->tz};
}

std::optional<GParts> parse_gyearmonth(std::string_view text) {
    auto split = split_tz(tovik_common::text::trim(text));
    if (!split) return std::nullopt;
    std::string_view r = split->rest;
    std::string sign;
    if (!r.empty() && r[0] == '-') {
        sign = "-";
        r.remove_prefix(1);
    }
    std::size_t at = r.rfind('-');
    if (at == std::string_view::npos) return std::nullopt;
    auto y = parse_year(sign + std::string(r.substr(0, at)));
    auto m = parse2(r.substr(at + 1));
    if (!y || !m || *m < 1 || *m > 12) return std::nullopt;
    return GParts{*y, *m, 1, split->tz};
}

std::optional<GParts> parse_gmonth(std::string_view text) {
    auto split = split_tz(tovik_common::text::trim(text));
    if (!split) return std::nullopt;
    std::string_view r = split->rest;
    if (!r.starts_with("--")) return std::nullopt;
    auto m = parse2(r.substr(2));
    if (!m || *m < 1 || *m > 12) return std::nullopt;
    return GParts{0, *m, 1, split->tz};
}

std::optional<GParts> parse_gmonthday(std::string_view text) {
    auto split = split_tz(tovik_common::text::trim(text));
    if (!split) return std::nullopt;
    std::string_view r = split->rest;
    if (r.size() != 7 || !r.starts_with("--") || r[4] != '-') return std::nullopt;
    auto m = parse2(r.substr(2, 2));
    auto d = parse2(r.substr(5, 2));
    if (!m || !d || *m < 1 || *m > 12) return std::nullopt;
    if (*d < 1 || *d > month_length(2000, *m)) return std::nullopt;
    return GParts{0, *m, *d, split->tz};
}

std::optional<GParts> parse_gday(std::string_view text) {
    auto split = split_tz(tovik_common::text::trim(text));
    if (!split) return std::nullopt;
    std::string_view r = split->rest;
    if (!r.starts_with("---")) return std::nullopt;
    auto d = parse2(r.substr(3));
    if (!d || *d < 1 || *d > 31) return std::nullopt;
    return GParts{0, 1, *d, split->tz};
}

std::optional<DurationVal> parse_duration_lex(std::string_view text, bool year_month,
                                              bool day_time) {
    std::string_view t = tovik_common::text::trim(text);
    bool neg = false;
    if (!t.empty() && t[0] == '-') {
        neg = true;
        t.remove_prefix(1);
    }
    if (t.empty() || t[0] != 'P') return std::nullopt;
    t.remove_prefix(1);
    std::string_view date_part = t;
    std::string_view time_part;
    bool has_time = false;
    if (std::size_t at = t.find('T'); at != std::string_view::npos) {
        date_part = t.substr(0, at);
        time_part = t.substr(at + 1);
        has_time = true;
        if (time_part.empty()) return std::nullopt;
    }
    std::int64_t months = 0;
    double seconds = 0;
    int designators = 0;

    // Date part: Y, M, D in this order, integers only.
    int order = 0;  // 0 nothing yet, 1 after Y, 2 after M, 3 after D
    std::size_t i = 0;
    while (i < date_part.size()) {
        std::size_t start = i;
        while (i < date_part.size() && is_ascii_digit(date_part[i])) ++i;
        if (i == start || i == date_part.size()) return std::nullopt;
        std::string_view num = date_part.substr(start, i - start);
        char des = date_part[i++];
        if (des == 'Y' || des == 'M') {
            if (!year_month) return std::nullopt;
            if ((des == 'Y' && order >= 1) || (des == 'M' && order >= 2)) return std::nullopt;
            std::int64_t n = 0;
            auto res = std::from_chars(num.data(), num.data() + num.size(), n);
            if (res.ec != std::errc{}) return std::nullopt;
            if (des == 'Y' && __builtin_mul_overflow(n, std::int64_t{12}, &n)) return std::nullopt;
            if (__builtin_add_overflow(months, n, &months)) return std::nullopt;
            order = des == 'Y' ? 1 : 2;
        } else if (des == 'D') {
            if (!day_time || order >= 3) return std::nullopt;
            double n = 0;
            auto res = std::from_chars(num.data(), num.data() + num.size(), n);
            if (res.ec != std::errc{}) return std::nullopt;
            seconds += n * 86400;
            order = 3;
        } else {
            return std::nullopt;
        }
        ++designators;
    }

    // Time part: H, M, S in this order, a fraction only before S.
    if (has_time) {
        if (!day_time) return std::nullopt;
        int torder = 0;
        i = 0;
        while (i < time_part.size()) {
            std::size_t start = i;
            while (i < time_part.size() && is_ascii_digit(time_part[i])) ++i;
            bool fraction = false;
            if (i < time_part.size() && time_part[i] == '.') {
                if (i == start) return std::nullopt;
                fraction = true;
                ++i;
                std::size_t fstart = i;
                while (i < time_part.size() && is_ascii_digit(time_part[i])) ++i;
                if (i == fstart) return std::nullopt;
            }
            if (i == start || i == time_part.size()) return std::nullopt;
            std::string_view num = time_part.substr(start, i - start);
            char des = time_part[i++];
            double n = 0;
            auto res = std::from_chars(num.data(), num.data() + num.size(), n);
            if (res.ec != std::errc{}) return std::nullopt;
            if (des == 'H' && torder < 1 && !fraction) {
                seconds += n * 3600;
                torder = 1;
            } else if (des == 'M' && torder < 2 && !fraction) {
                seconds += n * 60;
                torder = 2;
            } else if (des == 'S' && torder < 3) {
                seconds += n;
                torder = 3;
            } else {
                return std::nullopt;
            }
            ++designators;
        }
    }
    // A second count too large for a double would silently turn into infinity.
    if (designators == 0 || !std::isfinite(seconds)) return std::nullopt;
    if (neg) {
        months = -months;
        seconds = -seconds;
    }
    return DurationVal{months, seconds};
}

bool valid_number_lex(std::string_view text, bool allow_exponent) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (is_ascii_digit(text[i])) {
            digit = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digit) return false;
    if (i == text.size()) return true;
    if (!allow_exponent || (text[i] != 'e' && text[i] != 'E')) return false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!is_ascii_digit(text[i])) return false;
    return true;
}

namespace {
template <typename F>
std::optional<F> parse_float_text(std::string_view text) {
    if (text == "INF" || text == "+INF") return std::numeric_limits<F>::infinity();
    if (text == "-INF") return -std::numeric_limits<F>::infinity();
    if (text == "NaN") return std::numeric_limits<F>::quiet_NaN();
    if (!valid_number_lex(text, true)) return std::nullopt;
    std::string_view body = text;
    if (!body.empty() && body[0] == '+') body.remove_prefix(1);
    F value{};
    auto res = std::from_chars(body.data(), body.data() + body.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large gives an infinity, too small a zero, with the text's sign.
        // The text is valid, so its decimal exponent tells which: the count of
        // integer digits after leading zeros plus the written exponent.
        bool neg = body[0] == '-';
        long long magnitude = 0;
        bool leading = true;
        std::size_t i = neg ? 1 : 0;
        for (; i < body.size() && body[i] != 'e' && body[i] != 'E'; ++i) {
            if (body[i] == '.') {
                leading = false;
                break;
            }
            if (body[i] != '0') leading = false;
            if (!leading) ++magnitude;
        }
        if (leading || magnitude == 0) {
            // Fraction digits only: their leading zeros lower the magnitude.
            for (++i; i < body.size() && body[i] == '0'; ++i) --magnitude;
        }
        std::size_t e_at = body.find_first_of("eE");
        if (e_at != std::string_view::npos) {
            long long e = 0;
            std::string_view et = body.substr(e_at + 1);
            bool eneg = !et.empty() && et[0] == '-';
            if (!et.empty() && (et[0] == '+' || et[0] == '-')) et.remove_prefix(1);
            for (char c : et)
                if (e < 1000000000) e = e * 10 + (c - '0');
            magnitude += eneg ? -e : e;
        }
        F result = magnitude > 0 ? std::numeric_limits<F>::infinity() : F(0);
        return neg ? -result : result;
    }
    if (res.ec != std::errc{} || res.ptr != body.data() + body.size()) return std::nullopt;
    return value;
}
}  // namespace

std::optional<double> parse_double_lex(std::string_view text) {
    return parse_float_text<double>(text);
}
std::optional<float> parse_float_lex(std::string_view text) {
    return parse_float_text<float>(text);
}

// ---------------------------------------------------------------------------
// Formatters

std::string fmt_year(std::int64_t year) {
    if (year < 0) return fmt::format("-{:04}", -year);
    return fmt::format("{:04}", year);
}

std::string format_tz(TimeZone tz) {
    if (!tz) return "";
    if (*tz == 0) return "Z";
    int mag = *tz < 0 ? -*tz : *tz;
    return fmt::format("{}{:02}:{:02}", *tz < 0 ? '-' : '+', mag / 60, mag % 60);
}

std::string fmt_secs(double seconds) {
    if (seconds == std::floor(seconds)) {
        double c = std::clamp(seconds, 0.0, 4294967295.0);
        return fmt::format("{:02}", static_cast<std::uint64_t>(c));
    }
    std::string s = fmt::format("{:.9f}", seconds);
    // Rounding to nine digits must not carry a second below 60 up to "60",
    // which no time can hold: such a value is written 59.999999999.
    if (seconds < 60 && s.starts_with("60")) s = "59.999999999";
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    std::size_t point = s.find('.');
    std::size_t int_len = point == std::string::npos ? s.size() : point;
    if (int_len == 1) s.insert(s.begin(), '0');
    return s;
}

std::string canonical_date(std::int64_t year, int month, int day, TimeZone tz) {
    return fmt::format("{}-{:02}-{:02}{}", fmt_year(year), month, day, format_tz(tz));
}

std::string canonical_time(int hour, int minute, double seconds, TimeZone tz) {
    return fmt::format("{:02}:{:02}:{}{}", hour, minute, fmt_secs(seconds), format_tz(tz));
}

std::string canonical_datetime(std::int64_t year, int month, int day, int hour, int minute,
                               double seconds, TimeZone tz) {
    return fmt::format("{}-{:02}-{:02}T{}", fmt_year(year), month, day,
                       canonical_time(hour, minute, seconds, tz));
}

namespace {
std::int64_t saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

std::string seconds_text(double s) {
    if (s == std::floor(s)) return fmt::format("{}", saturate(s));
    std::string t = fmt::format("{:.9f}", s);
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}
}  // namespace

std::string format_duration(std::int64_t months, double seconds) {
    if (months == 0 && seconds == 0) return "PT0S";
    std::string out;
    if (months < 0 || seconds < 0) out += '-';
    out += 'P';
    std::size_t after_p = out.size();
    UInt128 m = months < 0 ? UInt128(0) - UInt128(static_cast<Int128>(months))
                           : UInt128(static_cast<Int128>(months));
    if (m >= 12) out += fmt::format("{}Y", static_cast<std::uint64_t>(m / 12));
    if (m % 12 != 0) out += fmt::format("{}M", static_cast<std::uint64_t>(m % 12));
    double s = std::fabs(seconds);
    double days = std::floor(s / 86400);
    double r = s - 86400 * days;
    if (days != 0) out += fmt::format("{}D", saturate(days));
    if (r > 0) {
        out += 'T';
        double hours = std::floor(r / 3600);
        double minutes = std::floor((r - 3600 * hours) / 60);
        double secs = r - 3600 * hours - 60 * minutes;
        if (hours != 0) out += fmt::format("{}H", saturate(hours));
        if (minutes != 0) out += fmt::format("{}M", saturate(minutes));
        if (secs != 0) out += seconds_text(secs) + "S";
    }
    if (out.size() == after_p) out += "T0S";
    return out;
}

namespace {
template <typename F>
std::string format_floating(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    bool neg = sci[0] == '-';
    if (neg) sci.remove_prefix(1);
    std::size_t e_at = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_at))
        if (c != '.') digits.push_back(c);
    int exp = 0;
    std::string_view et = sci.substr(e_at + 1);
    if (!et.empty() && et[0] == '+') et.remove_prefix(1);
    std::from_chars(et.data(), et.data() + et.size(), exp);
    std::string out = neg ? "-" : "";
    // The range test reads the shortest digits, so that a float written 0.000001
    // stays in plain notation although its binary value lies just below 1e-6.
    if (exp >= -6 && exp < 6) {
        if (exp >= 0) {
            std::size_t int_len = static_cast<std::size_t>(exp) + 1;
            if (digits.size() <= int_len) {
                out += digits + std::string(int_len - digits.size(), '0');
            } else {
                out += digits.substr(0, int_len) + "." + digits.substr(int_len);
            }
        } else {
            out += "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
        }
        return out;
    }
    std::string mantissa = digits.substr(0, 1);
    mantissa += digits.size() > 1 ? "." + digits.substr(1) : ".0";
    return out + fmt::format("{}E{}", mantissa, exp);
}
}  // namespace

std::string format_double(double value) { return format_floating(value); }
std::string format_float(float value) { return format_floating(value); }

std::string format_integer(Int128 value) {
    UInt128 mag =
        value < 0 ? UInt128(0) - static_cast<UInt128>(value) : static_cast<UInt128>(value);
    std::string digits;
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(mag % 10)));
        mag /= 10;
    } while (mag != 0);
    if (value < 0) digits.push_back('-');
    return std::string(digits.rbegin(), digits.rend());
}

std::string Atomic::to_xpath_string() const {
    switch (kind_) {
        case AtomicKind::String:
        case AtomicKind::UntypedAtomic:
        case AtomicKind::AnyUri:
            return *shared_text();
        case AtomicKind::Boolean:
            return as_bool() ? "true" : "false";
        case AtomicKind::Integer:
            return format_integer(as_integer());
        case AtomicKind::Decimal:
            return as_decimal().to_string();
        case AtomicKind::Double:
            return format_double(as_double());
        case AtomicKind::Float:
            return format_float(as_float());
        case AtomicKind::Date:
        case AtomicKind::DateTime:
        case AtomicKind::Time:
        case AtomicKind::GYear:
        case AtomicKind::GYearMonth:
        case AtomicKind::GMonth:
        case AtomicKind::GMonthDay:
        case AtomicKind::GDay:
            return std::string(text());
        case AtomicKind::Duration:
        case AtomicKind::DayTimeDuration: {
            DurationVal d = as_duration();
            return format_duration(d.months, d.seconds);
        }
        case AtomicKind::YearMonthDuration: {
            std::int64_t m = as_duration().months;
            if (m == 0) return "P0M";
            UInt128 mag = m < 0 ? UInt128(0) - UInt128(static_cast<Int128>(m))
                                : UInt128(static_cast<Int128>(m));
            std::string out = m < 0 ? "-P" : "P";
            if (mag >= 12) out += fmt::format("{}Y", static_cast<std::uint64_t>(mag / 12));
            if (mag % 12 != 0) out += fmt::format("{}M", static_cast<std::uint64_t>(mag % 12));
            return out;
        }
        case AtomicKind::HexBinary:
            return hex_encode(bytes());
        case AtomicKind::Base64Binary:
            return base64_encode(bytes());
        case AtomicKind::QName: {
            const QNameVal& q = as_qname();
            return q.prefix && !q.prefix->empty() ? *q.prefix + ":" + q.local : q.local;
        }
    }
    return {};
}

DateParts detail::date_from_day_number(Int128 days) {
    Ymd ymd = civil_from_days(days);
    return DateParts{ymd.year, ymd.month, ymd.day, std::nullopt};
}

}  // namespace schematron_xpath::value
