// Date, time and duration fields (XML Schema Part 2, sections 3.2.6 to 3.2.14).
#include "tovik_xsd/datatypes/datetime.hpp"

#include <limits>

#include <tovik_common/text.hpp>

namespace tovik_xsd::datatypes::datetime {

namespace {

using tovik_common::text::is_ascii_digit;
struct Cursor {
    std::string_view text;
    std::size_t pos = 0;
    char cur() const { return pos < text.size() ? text[pos] : '\0'; }
    char at(std::size_t k) const { return pos + k < text.size() ? text[pos + k] : '\0'; }
    bool at_end() const { return pos >= text.size(); }
};

bool two_digits(Cursor& c, std::uint32_t& out) {
    if (!is_ascii_digit(c.at(0)) || !is_ascii_digit(c.at(1))) return false;
    out = static_cast<std::uint32_t>((c.at(0) - '0') * 10 + (c.at(1) - '0'));
    c.pos += 2;
    return true;
}

bool parse_gday(Cursor& c, DateRecord& d) {
    std::uint32_t v;
    Cursor save = c;
    if (!two_digits(c, v) || v < 1 || v > 31) {
        c = save;
        return false;
    }
    d.day = v;
    return true;
}

bool parse_month(Cursor& c, DateRecord& d) {
    std::uint32_t v;
    Cursor save = c;
    if (!two_digits(c, v) || v < 1 || v > 12) {
        c = save;
        return false;
    }
    d.month = v;
    return true;
}

// Seconds: exactly two digits, then optionally "." and at least one digit.
bool parse_float(Cursor& c, double& out) {
    std::uint32_t whole;
    if (!two_digits(c, whole)) return false;
    double value = whole;
    if (c.cur() == '.') {
        if (!is_ascii_digit(c.at(1))) return false;
        ++c.pos;
        double factor = 1;
        while (is_ascii_digit(c.cur())) {
            factor /= 10;
            value += (c.cur() - '0') * factor;
            ++c.pos;
        }
    }
    out = value;
    return true;
}

bool parse_time(Cursor& c, DateRecord& d) {
    Cursor save = c;
    std::uint32_t h, m;
    double s;
    if (!two_digits(c, h) || h > 24 || c.cur() != ':') return c = save, false;
    ++c.pos;
    if (!two_digits(c, m) || m > 59 || c.cur() != ':') return c = save, false;
    ++c.pos;
    if (!parse_float(c, s)) return c = save, false;
    DateRecord t = d;
    t.hour = h;
    t.minute = m;
    t.second = s;
    if (!valid_time(t)) return c = save, false;
    d = t;
    return true;
}

bool parse_time_zone(Cursor& c, DateRecord& d) {
    char ch = c.cur();
    if (c.at_end() || ch == '\0') {
        d.has_tz = false;
        d.tz_offset = 0;
        return true;
    }
    if (ch == 'Z') {
        ++c.pos;
        d.has_tz = true;
        d.tz_offset = 0;
        return true;
    }
    if (ch != '+' && ch != '-') return false;
    Cursor save = c;
    ++c.pos;
    std::uint32_t hh, mm;
    if (!two_digits(c, hh) || hh >= 24 || c.cur() != ':') return c = save, false;
    ++c.pos;
    if (!two_digits(c, mm) || mm >= 60) return c = save, false;
    std::int32_t off = static_cast<std::int32_t>(hh * 60 + mm);
    if (ch == '-') off = -off;
    if (off < -840 || off > 840) return c = save, false;
    d.has_tz = true;
    d.tz_offset = off;
    return true;
}

// 0: the end (with an optional time zone and trailing blanks); 1: invalid; 2: more fields.
int parse_end(Cursor& c, DateRecord& d) {
    char ch = c.cur();
    if (c.at_end() || ch == '+' || ch == '-' || ch == 'Z' || ch == '\0') {
        Cursor save = c;
        DateRecord t = d;
        if (!parse_time_zone(c, t)) {
            c = save;
            return 2;
        }
        while (is_blank_char(c.cur())) ++c.pos;
        if (!c.at_end()) return 1;
        d = t;
        return 0;
    }
    if (is_blank_char(ch)) {
        while (is_blank_char(c.cur())) ++c.pos;
        return c.at_end() ? 0 : 1;
    }
    return 2;
}

bool parse_year(Cursor& c, DateRecord& d) {
    bool neg = false;
    if (c.cur() == '+') return false;
    if (c.cur() == '-') {
        neg = true;
        ++c.pos;
    }
    std::size_t start = c.pos;
    while (is_ascii_digit(c.cur())) ++c.pos;
    std::size_t n = c.pos - start;
    if (n < 4) return false;
    if (n > 4 && c.text[start] == '0') return false;
    std::int64_t y = 0;
    for (std::size_t i = start; i < c.pos; ++i) {
        if (y > (std::numeric_limits<std::int64_t>::max() - (c.text[i] - '0')) / 10) return false;
        y = y * 10 + (c.text[i] - '0');
    }
    if (y == 0) return false;
    d.year = neg ? -y : y;
    return true;
}

}  // namespace

bool is_leap_year(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::uint32_t days_in_month(std::uint32_t month, std::int64_t year) {
    static constexpr std::uint32_t DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    if (month == 2 && is_leap_year(year)) return 29;
    return DAYS[month - 1];
}

bool valid_date(const DateRecord& d) {
    return d.year != 0 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= days_in_month(d.month, d.year);
}

bool valid_time(const DateRecord& d) {
    bool ok = (d.hour < 24 && d.minute < 60 && d.second >= 0 && d.second < 60) ||
              (d.hour == 24 && d.minute == 0 && d.second == 0);
    return ok && d.tz_offset >= -840 && d.tz_offset <= 840;
}

bool valid_datetime(const DateRecord& d) { return valid_date(d) && valid_time(d); }

std::optional<DateRecord> parse_date_value(std::string_view text, std::uint32_t type) {
    Cursor c{text, 0};
    DateRecord d;
    while (is_blank_char(c.cur())) ++c.pos;
    if (c.at_end()) return std::nullopt;
    auto done = [&](std::uint32_t found) -> std::optional<DateRecord> {
        if (found != type) return std::nullopt;
        return d;
    };
    if (c.cur() == '-' && c.at(1) == '-') {
        if (c.at(2) == '-') {
            if (type == XS_GMONTH) return std::nullopt;
            c.pos += 3;
            if (!parse_gday(c, d)) return std::nullopt;
            if (parse_end(c, d) != 0) return std::nullopt;
            return done(XS_GDAY);
        }
        c.pos += 2;
        if (!parse_month(c, d)) return std::nullopt;
        if (c.cur() == '-') {
            Cursor after_month = c;
            DateRecord keep = d;
            ++c.pos;
            // Year 0 counts as leap here, so --02-29 is a valid month-day.
            if (parse_gday(c, d) && c.cur() != ':' && d.day <= days_in_month(d.month, 0)) {
                if (parse_end(c, d) != 0) return std::nullopt;
                return done(XS_GMONTHDAY);
            }
            c = after_month;
            d = keep;
        }
        if (parse_end(c, d) != 0) return std::nullopt;
        return done(XS_GMONTH);
    }
    if (is_ascii_digit(c.cur())) {
        Cursor save = c;
        DateRecord t = d;
        if (parse_time(c, t)) {
            int e = parse_end(c, t);
            if (e == 0) {
                d = t;
                return done(XS_TIME);
            }
            if (e == 1) return std::nullopt;
        }
        c = save;
    }
    if (!parse_year(c, d)) return std::nullopt;
    int e = parse_end(c, d);
    if (e == 0) return done(XS_GYEAR);
    if (e == 1 || c.cur() != '-') return std::nullopt;
    ++c.pos;
    if (!parse_month(c, d)) return std::nullopt;
    e = parse_end(c, d);
    if (e == 0) return done(XS_GYEARMONTH);
    if (e == 1 || c.cur() != '-') return std::nullopt;
    ++c.pos;
    if (!parse_gday(c, d) || !valid_date(d)) return std::nullopt;
    e = parse_end(c, d);
    if (e == 0) return done(XS_DATE);
    if (e == 1 || c.cur() != 'T') return std::nullopt;
    ++c.pos;
    if (!parse_time(c, d)) return std::nullopt;
    if (parse_end(c, d) != 0) return std::nullopt;
    if (!valid_datetime(d)) return std::nullopt;
    return done(XS_DATETIME);
}

std::optional<ValDuration> parse_duration(std::string_view text) {
    Cursor c{text, 0};
    while (is_blank_char(c.cur())) ++c.pos;
    bool neg = false;
    if (c.cur() == '-') {
        neg = true;
        ++c.pos;
    }
    if (c.cur() != 'P') return std::nullopt;
    ++c.pos;
    if (c.at_end()) return std::nullopt;
    static constexpr char DESIG[] = {'Y', 'M', 'D', 'H', 'M', 'S'};
    std::int64_t item[6] = {0, 0, 0, 0, 0, 0};
    double fraction = 0;
    int next = 0;  // index of the next designator allowed
    bool seen_t = false;
    bool any_after_t = false;
    while (!c.at_end() && !is_blank_char(c.cur())) {
        if (c.cur() == 'T') {
            if (seen_t || next > 3) return std::nullopt;
            seen_t = true;
            next = 3;
            ++c.pos;
            if (c.at_end() || is_blank_char(c.cur())) return std::nullopt;
            continue;
        }
        std::size_t start = c.pos;
        std::int64_t v = 0;
        while (is_ascii_digit(c.cur())) {
            int dgt = c.cur() - '0';
            if (v > (std::numeric_limits<std::int64_t>::max() - dgt) / 10) return std::nullopt;
            v = v * 10 + dgt;
            ++c.pos;
        }
        if (c.pos == start) return std::nullopt;
        double frac = 0;
        bool has_frac = false;
        if (c.cur() == '.') {
            has_frac = true;
            ++c.pos;
            double factor = 1;
            if (!is_ascii_digit(c.cur())) return std::nullopt;
            while (is_ascii_digit(c.cur())) {
                factor /= 10;
                frac += (c.cur() - '0') * factor;
                ++c.pos;
            }
        }
        char des = c.cur();
        int found = -1;
        for (int i = next; i < 6; ++i) {
            if (DESIG[i] != des) continue;
            // M before T is months, after it minutes.
            if (i <= 2 && seen_t) continue;
            if (i >= 3 && !seen_t) break;
            found = i;
            break;
        }
        if (found < 0) return std::nullopt;
        if (has_frac && found != 5) return std::nullopt;
        item[found] = v;
        if (found == 5) fraction = frac;
        if (seen_t) any_after_t = true;
        next = found + 1;
        ++c.pos;
    }
    if (seen_t && !any_after_t) return std::nullopt;
    while (is_blank_char(c.cur())) ++c.pos;
    if (!c.at_end()) return std::nullopt;
    if (item[0] > 768614336404564650LL) return std::nullopt;
    ValDuration d;
    if (__builtin_add_overflow(item[0] * 12, item[1], &d.months)) return std::nullopt;
    std::int64_t days = item[2];
    std::int64_t rem = 0;
    auto add = [&](std::int64_t a) { return !__builtin_add_overflow(days, a, &days); };
    if (!add(item[3] / 24)) return std::nullopt;
    rem += (item[3] % 24) * 3600;
    if (!add(item[4] / 1440)) return std::nullopt;
    rem += (item[4] % 1440) * 60;
    if (!add(item[5] / 86400)) return std::nullopt;
    rem += item[5] % 86400;
    if (!add(rem / 86400)) return std::nullopt;
    d.days = days;
    d.seconds = static_cast<double>(rem % 86400) + fraction;
    if (neg) {
        d.months = -d.months;
        d.days = -d.days;
        d.seconds = -d.seconds;
    }
    return d;
}

}  // namespace tovik_xsd::datatypes::datetime
