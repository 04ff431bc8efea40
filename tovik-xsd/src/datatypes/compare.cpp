// Order relations of the value spaces (XML Schema Part 2, sections 3.2.6.2 and 3.2.7.4 and
// Appendix E).
#include "tovik_xsd/datatypes/compare.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <tovik_common/utf8.hpp>

#include "tovik_xsd/datatypes/datetime.hpp"

namespace tovik_xsd::datatypes::compare {

namespace {

bool decimal_family(std::uint32_t t) {
    return t == XS_DECIMAL || (t >= XS_INTEGER && t <= XS_UNSIGNED_BYTE);
}
bool date_family(std::uint32_t t) { return t >= XS_TIME && t <= XS_DATETIME; }

// A text read byte by byte as its white-space rule makes it, without a
// normalised copy: enumeration facets compare every value against each of
// their entries, and a copy of both sides each time costs more than the
// comparison itself.
class Reading {
  public:
    Reading(std::string_view text, std::uint32_t ws) : text_(text), ws_(ws) {
        if (ws_ == WS_COLLAPSE)
            while (at_ < text_.size() && is_blank_char(text_[at_])) ++at_;
    }
    // The next byte of the reading, or -1 at its end.
    int next() {
        if (at_ >= text_.size()) return -1;
        const char c = text_[at_];
        if (ws_ == WS_PRESERVE || !is_blank_char(c)) {
            ++at_;
            return static_cast<unsigned char>(c);
        }
        if (ws_ == WS_REPLACE) {
            ++at_;
            return ' ';
        }
        while (at_ < text_.size() && is_blank_char(text_[at_])) ++at_;
        return at_ < text_.size() ? ' ' : -1;  // trailing blanks are not read
    }

    // Steps both readings over the bytes they share that no rule changes
    // (equal and not blank), in one tight loop.
    static void skip_same(Reading& a, Reading& b) {
        std::size_t i = a.at_, j = b.at_;
        const std::size_t n = a.text_.size(), m = b.text_.size();
        while (i < n && j < m && a.text_[i] == b.text_[j] && !is_blank_char(a.text_[i])) ++i, ++j;
        a.at_ = i;
        b.at_ = j;
    }

  private:
    std::string_view text_;
    std::uint32_t ws_;
    std::size_t at_ = 0;
};

// The two readings in byte order: -1, 0 or 1; a proper prefix is less.
int compare_readings(std::string_view x, std::uint32_t xws, std::string_view y, std::uint32_t yws) {
    Reading a(x, xws), b(y, yws);
    for (;;) {
        Reading::skip_same(a, b);
        const int p = a.next(), q = b.next();
        if (p != q) return p < q ? -1 : 1;
        if (p < 0) return 0;
    }
}

int sign(long double v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// fQuotient and modulo of Appendix E.
std::int64_t fquot(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
std::int64_t fmod_e(std::int64_t a, std::int64_t b) { return a - fquot(a, b) * b; }

std::int64_t day_number(const DateRecord& d) {
    std::int64_t y = d.year;
    std::int64_t n;
    if (y <= 0)
        n = y * 365 + (y + 1) / 4 - (y + 1) / 100 + (y + 1) / 400;
    else
        n = (y - 1) * 365 + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400;
    std::uint32_t month = d.month == 0 ? 1 : d.month;
    for (std::uint32_t m = 1; m < month; ++m) n += datetime::days_in_month(m, y);
    return n + d.day;
}

double time_number(const DateRecord& d) {
    return d.hour * 3600.0 + d.minute * 60.0 + d.tz_offset * 60.0 + d.second;
}

std::uint32_t field_mask(std::uint32_t type) {
    switch (type) {
        case XS_TIME:
            return 8;
        case XS_GDAY:
            return 4;
        case XS_GMONTH:
            return 2;
        case XS_GMONTHDAY:
            return 6;
        case XS_GYEAR:
            return 1;
        case XS_GYEARMONTH:
            return 3;
        case XS_DATE:
            return 7;
        default:
            return 15;
    }
}

int cmp_num(long double a, long double b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

std::size_t norm_len(std::string_view text) {
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < text.size() && is_blank_char(text[i])) ++i;
    bool pending = false;
    for (; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (is_blank_char(static_cast<char>(c))) {
            pending = true;
            continue;
        }
        if (tovik_common::utf8::is_continuation(c)) continue;  // the same character goes on
        if (pending) ++n;
        pending = false;
        ++n;
    }
    return n;
}

ValDateTime date_normalize(const ValDateTime& value, std::int64_t extra) {
    std::uint32_t t = value.type;
    if ((t != XS_TIME && t != XS_DATE && t != XS_DATETIME) || value.date.tz_offset == 0)
        return value;
    const DateRecord& s = value.date;
    std::int64_t shift = -static_cast<std::int64_t>(s.tz_offset) * 60 - extra;
    DateRecord e = s;
    std::int64_t month = s.month == 0 ? 1 : s.month;
    std::int64_t year = s.year;
    double sec = s.second + static_cast<double>(shift);
    double carry_sec = std::floor(sec / 60);
    e.second = sec - carry_sec * 60;
    std::int64_t tmp = static_cast<std::int64_t>(s.minute) + static_cast<std::int64_t>(carry_sec);
    e.minute = static_cast<std::uint32_t>(fmod_e(tmp, 60));
    std::int64_t carry = fquot(tmp, 60);
    tmp = static_cast<std::int64_t>(s.hour) + carry;
    e.hour = static_cast<std::uint32_t>(fmod_e(tmp, 24));
    carry = fquot(tmp, 24);
    auto step_year = [&](std::int64_t add) {
        std::int64_t before = year;
        year += add;
        if (year == 0 && before != 0) year = before > 0 ? -1 : 1;
    };
    std::int64_t maxd = datetime::days_in_month(static_cast<std::uint32_t>(month), year);
    std::int64_t day = s.day == 0 ? 1 : s.day;
    if (day > maxd) day = maxd;
    day += carry;
    for (;;) {
        std::int64_t c;
        if (day < 1) {
            std::int64_t pm = fmod_e(month - 1 - 1, 12) + 1;
            std::int64_t py = year + fquot(month - 1 - 1, 12);
            day += datetime::days_in_month(static_cast<std::uint32_t>(pm), py);
            c = -1;
        } else if (day > datetime::days_in_month(static_cast<std::uint32_t>(month), year)) {
            day -= datetime::days_in_month(static_cast<std::uint32_t>(month), year);
            c = 1;
        } else {
            break;
        }
        std::int64_t m = month + c;
        month = fmod_e(m - 1, 12) + 1;
        step_year(fquot(m - 1, 12));
    }
    e.year = year;
    e.month = static_cast<std::uint32_t>(month);
    e.day = static_cast<std::uint32_t>(day);
    e.tz_offset = 0;
    e.has_tz = s.has_tz;
    ValDateTime out{e, t};
    if (t != XS_DATETIME) {
        if (e.hour != 0 || e.minute != 0 || e.second != 0) {
            out.type = XS_DATETIME;
        } else if (t != XS_DATE) {
            if (e.month != 1 && e.day != 1)
                out.type = XS_DATE;
            else if (e.day == 1 && e.month != 1)
                out.type = XS_GYEARMONTH;
        }
    }
    return out;
}

int compare_dates(const ValDateTime& x, const ValDateTime& y) {
    constexpr std::int64_t LIMIT = std::numeric_limits<std::int64_t>::max() / 366;
    if (x.date.year > LIMIT || x.date.year < -LIMIT || y.date.year > LIMIT || y.date.year < -LIMIT)
        return 3;
    auto mixed = [&](const DateRecord& a, const DateRecord& b, int& out) {
        std::int64_t da = day_number(a), db = day_number(b);
        if (da < db) return out = -1, true;
        if (da == db) {
            double ta = time_number(a), tb = time_number(b);
            out = ta < tb ? -1 : (ta > tb ? 1 : 2);
            return true;
        }
        return false;
    };
    ValDateTime xn = x, yn = y;
    if (x.date.has_tz && !y.date.has_tz) {
        xn = date_normalize(x, 0);
        int r;
        if (mixed(xn.date, y.date, r)) return r;
    } else if (y.date.has_tz && !x.date.has_tz) {
        yn = date_normalize(y, 0);
        int r;
        if (mixed(x.date, yn.date, r)) return r;
    }
    if (x.type == y.type) {
        xn = date_normalize(x, 0);
        yn = date_normalize(y, 0);
        std::int64_t dx = day_number(xn.date), dy = day_number(yn.date);
        if (dx != dy) return dx < dy ? -1 : 1;
        return cmp_num(time_number(xn.date), time_number(yn.date));
    }
    std::uint32_t mx = field_mask(x.type), my = field_mask(y.type);
    const DateRecord& a = xn.date;
    const DateRecord& b = yn.date;
    for (std::uint32_t f : {1u, 2u, 4u, 8u}) {
        bool hx = mx & f, hy = my & f;
        if (hx != hy) return 2;
        if (!hx) continue;
        int c = 0;
        if (f == 1) c = cmp_num(a.year, b.year);
        if (f == 2) c = cmp_num(a.month, b.month);
        if (f == 4) c = cmp_num(a.day, b.day);
        if (f == 8) {
            c = cmp_num(a.hour, b.hour);
            if (c == 0) c = cmp_num(a.minute, b.minute);
            if (c == 0) c = cmp_num(a.second, b.second);
        }
        if (c != 0) return c;
    }
    return 0;
}

int compare_durations(const ValDuration& x, const ValDuration& y) {
    long double months = static_cast<long double>(x.months) - y.months;
    long double seconds = static_cast<long double>(x.seconds) - y.seconds;
    long double carry = std::trunc(seconds / 86400);
    seconds -= carry * 86400;
    long double days = static_cast<long double>(x.days) - y.days + carry;
    if (months == 0) return days != 0 ? sign(days) : sign(seconds);
    long double m, d;
    bool inverted;
    if (months > 0) {
        if (days >= 0 && seconds >= 0) return 1;
        m = months;
        d = -days;
        inverted = false;
    } else {
        if (days <= 0 && seconds <= 0) return -1;
        m = -months;
        d = days;
        inverted = true;
    }
    if (m > 302405640552615611.0L) return 3;
    static constexpr int DAY_RANGE[2][12] = {
        {0, 28, 59, 89, 120, 150, 181, 212, 242, 273, 303, 334},
        {0, 31, 62, 92, 123, 153, 184, 215, 245, 276, 306, 337}};
    auto mi = static_cast<std::int64_t>(m);
    std::int64_t years = mi / 12;
    long double max = 0, min = 0;
    if (years > 0) {
        max = 365.0L * years + (years + 3) / 4;
        min = max - 1;
    }
    std::int64_t mm = mi % 12;
    min += DAY_RANGE[0][mm];
    max += DAY_RANGE[1][mm];
    if (min == max && max == d) return 0;
    if (max < d) return inverted ? 1 : -1;
    if (min > d) return inverted ? -1 : 1;
    return 2;
}

int compare_values_internal(std::uint32_t xt, const SchemaVal* x,
                            std::optional<std::string_view> xs, std::uint32_t xws, std::uint32_t yt,
                            const SchemaVal* y, std::optional<std::string_view> ys,
                            std::uint32_t yws) {
    if (string_family(xt)) {
        if (!string_family(yt)) return 3;
        auto text_of = [](const SchemaVal* v,
                          std::optional<std::string_view> t) -> std::optional<std::string_view> {
            if (v) {
                if (v->v.index() != 0) return std::nullopt;
                return std::string_view(std::get<ValString>(v->v).text);
            }
            return t;
        };
        auto a = text_of(x, xs);
        auto b = text_of(y, ys);
        if (!a || !b) return 3;
        if (xws < WS_PRESERVE || xws > WS_COLLAPSE || yws < WS_PRESERVE || yws > WS_COLLAPSE)
            return 3;
        if (xws == WS_PRESERVE && yws == WS_PRESERVE) return *a == *b ? 0 : 2;
        return compare_readings(*a, xws, *b, yws);
    }
    if (!x || !y) return 3;
    if (decimal_family(xt)) {
        if (!decimal_family(yt) || x->v.index() != 1 || y->v.index() != 1) return 3;
        return SchemaValDecimal::compare(std::get<ValDecimal>(x->v).dec,
                                         std::get<ValDecimal>(y->v).dec);
    }
    if (date_family(xt)) {
        if (!date_family(yt) || x->v.index() != 2 || y->v.index() != 2) return 3;
        return compare_dates(std::get<ValDateTime>(x->v), std::get<ValDateTime>(y->v));
    }
    if (xt == XS_DURATION) {
        if (yt != XS_DURATION || x->v.index() != 3 || y->v.index() != 3) return 3;
        return compare_durations(std::get<ValDuration>(x->v), std::get<ValDuration>(y->v));
    }
    if (xt == XS_FLOAT || xt == XS_DOUBLE) {
        auto num = [](const SchemaVal* v) -> std::optional<double> {
            if (v->v.index() == 7) return static_cast<double>(std::get<ValFloat>(v->v).value);
            if (v->v.index() == 8) return std::get<ValDouble>(v->v).value;
            return std::nullopt;
        };
        if (yt != XS_FLOAT && yt != XS_DOUBLE) return 3;
        auto a = num(x), b = num(y);
        if (!a || !b) return 3;
        bool an = std::isnan(*a), bn = std::isnan(*b);
        if (an && bn) return 0;
        if (an) return 1;
        if (bn) return -1;
        return *a < *b ? -1 : (*a > *b ? 1 : 0);
    }
    if (xt == XS_BOOLEAN) {
        if (yt != XS_BOOLEAN || x->v.index() != 9 || y->v.index() != 9) return 3;
        bool a = std::get<ValBoolean>(x->v).value, b = std::get<ValBoolean>(y->v).value;
        return a == b ? 0 : (a ? 1 : -1);
    }
    if (xt == XS_QNAME || xt == XS_NOTATION) {
        if ((yt != XS_QNAME && yt != XS_NOTATION) || x->v.index() != 4 || y->v.index() != 4)
            return 3;
        const auto& a = std::get<ValQName>(x->v);
        const auto& b = std::get<ValQName>(y->v);
        return a.local == b.local && a.ns == b.ns ? 0 : 2;
    }
    if (xt == XS_HEXBINARY || xt == XS_BASE64BINARY) {
        if (yt != xt || x->v.index() != y->v.index()) return 3;
        std::uint32_t na, nb;
        std::string_view ta, tb;
        if (x->v.index() == 5) {
            na = std::get<ValHexBinary>(x->v).octets;
            nb = std::get<ValHexBinary>(y->v).octets;
            ta = std::get<ValHexBinary>(x->v).digits;
            tb = std::get<ValHexBinary>(y->v).digits;
        } else if (x->v.index() == 6) {
            na = std::get<ValBase64Binary>(x->v).octets;
            nb = std::get<ValBase64Binary>(y->v).octets;
            ta = std::get<ValBase64Binary>(x->v).text;
            tb = std::get<ValBase64Binary>(y->v).text;
        } else {
            return 3;
        }
        if (na != nb) return na < nb ? -1 : 1;
        std::size_t n = std::min(ta.size(), tb.size());
        int c = ta.substr(0, n).compare(tb.substr(0, n));
        if (c != 0) return c < 0 ? -1 : 1;
        return cmp_num(ta.size(), tb.size());
    }
    return 3;
}

int compare_values(const SchemaVal& x, const SchemaVal& y) {
    auto ws = [](std::uint32_t t) {
        return t == XS_STRING ? WS_PRESERVE
                              : (t == XS_NORMALIZED_STRING ? WS_REPLACE : WS_COLLAPSE);
    };
    std::uint32_t xt = x.type(), yt = y.type();
    return compare_values_internal(xt, &x, std::nullopt, ws(xt), yt, &y, std::nullopt, ws(yt));
}

bool string_family(std::uint32_t t) {
    switch (t) {
        case XS_STRING:
        case XS_NORMALIZED_STRING:
        case XS_TOKEN:
        case XS_LANGUAGE:
        case XS_NMTOKEN:
        case XS_NAME:
        case XS_NCNAME:
        case XS_ID:
        case XS_IDREF:
        case XS_ENTITY:
        case XS_ANYURI:
        case XS_ANYSIMPLETYPE:
            return true;
        default:
            return false;
    }
}

}  // namespace tovik_xsd::datatypes::compare
