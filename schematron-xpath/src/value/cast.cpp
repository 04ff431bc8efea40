// Casting between atomic types (the XPath 2.0 casting table) and the text
// helpers it rests on.

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <tovik_common/text.hpp>
#include <tovik_common/utf8.hpp>

#include <schematron_xpath/value.hpp>
#include "text.hpp"

namespace schematron_xpath::value {

using detail::is_ascii_digit;
using tovik_common::utf8::next_loose;

// ---------------------------------------------------------------------------
// Text helpers

std::string collapse_ws(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    auto is_sp = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < text.size()) {
        while (i < text.size() && is_sp(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !is_sp(text[i])) ++i;
        if (i > start) {
            if (!out.empty()) out += ' ';
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

namespace {
bool is_name_start(char32_t c, bool allow_colon) {
    if (c == ':') return allow_colon;
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}
}  // namespace

bool is_name_char(char32_t c) {
    return is_name_start(c, true) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool is_xml_name(std::string_view text, bool allow_colon) {
    if (text.empty()) return false;
    std::size_t pos = 0;
    if (!is_name_start(next_loose(text, pos), allow_colon)) return false;
    while (pos < text.size()) {
        char32_t c = next_loose(text, pos);
        if (!is_name_char(c) || (c == ':' && !allow_colon)) return false;
    }
    return true;
}

namespace {
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::optional<Bytes> hex_decode(std::string_view text) {
    std::string_view t = tovik_common::text::trim(text);
    if (t.size() % 2 != 0) return std::nullopt;
    Bytes out;
    out.reserve(t.size() / 2);
    for (std::size_t i = 0; i < t.size(); i += 2) {
        int hi = hex_value(t[i]);
        int lo = hex_value(t[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

std::optional<Bytes> base64_decode(std::string_view text) {
    std::string s;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t start = pos;
        char32_t c = next_loose(text, pos);
        if (!tovik_common::text::is_white_space(c)) s.append(text.substr(start, pos - start));
    }
    if (s.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    while (pad < s.size() && s[s.size() - 1 - pad] == '=') ++pad;
    if (pad > 2) return std::nullopt;
    std::size_t data = s.size() - pad;
    Bytes out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (std::size_t i = 0; i < data; ++i) {
        int v = base64_value(s[i]);
        if (v < 0) return std::nullopt;
        if (i + 1 == data) {
            if (pad == 1 && (v & 0x3) != 0) return std::nullopt;
            if (pad == 2 && (v & 0xF) != 0) return std::nullopt;
        }
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

std::string hex_encode(std::span<const std::uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(DIGITS[b >> 4]);
        out.push_back(DIGITS[b & 0xF]);
    }
    return out;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    static constexpr char ALPHABET[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out.push_back(ALPHABET[(v >> s) & 0x3F]);
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        std::uint32_t v = bytes[i] << 16;
        out.push_back(ALPHABET[(v >> 18) & 0x3F]);
        out.push_back(ALPHABET[(v >> 12) & 0x3F]);
        out += "==";
    } else if (rest == 2) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out.push_back(ALPHABET[(v >> 18) & 0x3F]);
        out.push_back(ALPHABET[(v >> 12) & 0x3F]);
        out.push_back(ALPHABET[(v >> 6) & 0x3F]);
        out += '=';
    }
    return out;
}

Result<Atomic> cast_string_to_boolean(std::string_view text) {
    std::string_view t = tovik_common::text::trim(text);
    if (t == "true" || t == "1") return Atomic::boolean(true);
    if (t == "false" || t == "0") return Atomic::boolean(false);
    return std::unexpected(forg(t, "boolean"));
}

// ---------------------------------------------------------------------------
// Casting

namespace {

using Code = AtomicType::Code;

Error foca2(std::string_view message) { return Error("FOCA0002", std::string(message)); }

bool valid_language(std::string_view s) {
    if (s.empty()) return false;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        std::size_t end = s.find('-', start);
        std::string_view piece = s.substr(start, end == std::string_view::npos ? end : end - start);
        if (piece.empty() || piece.size() > 8) return false;
        for (char c : piece) {
            bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (!letter && (first || !is_ascii_digit(c))) return false;
        }
        if (end == std::string_view::npos) return true;
        first = false;
        start = end + 1;
    }
}

bool valid_nmtoken(std::string_view s) {
    if (s.empty()) return false;
    for (std::size_t pos = 0; pos < s.size();)
        if (!is_name_char(next_loose(s, pos))) return false;
    return true;
}

// [+|-]digits as a 128-bit integer.
std::optional<Int128> parse_integer_text(std::string_view t) {
    bool neg = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        neg = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    // Accumulate negatively so that the smallest integer is reachable.
    Int128 v = 0;
    for (char c : t) {
        if (!is_ascii_digit(c)) return std::nullopt;
        if (__builtin_mul_overflow(v, Int128(10), &v)) return std::nullopt;
        if (__builtin_sub_overflow(v, Int128(c - '0'), &v)) return std::nullopt;
    }
    if (!neg) {
        if (v == std::numeric_limits<Int128>::min()) return std::nullopt;
        v = -v;
    }
    return v;
}

// Writes a Gregorian value from its parts.
std::string write_gregorian(AtomicKind kind, std::int64_t year, int month, int day, TimeZone tz) {
    switch (kind) {
        case AtomicKind::GYear:
            return fmt_year(year) + format_tz(tz);
        case AtomicKind::GYearMonth:
            return fmt::format("{}-{:02}{}", fmt_year(year), month, format_tz(tz));
        case AtomicKind::GMonth:
            return fmt::format("--{:02}{}", month, format_tz(tz));
        case AtomicKind::GMonthDay:
            return fmt::format("--{:02}-{:02}{}", month, day, format_tz(tz));
        default:
            return fmt::format("---{:02}{}", day, format_tz(tz));
    }
}

std::optional<GParts> parse_gregorian(AtomicKind kind, std::string_view text) {
    switch (kind) {
        case AtomicKind::GYear:
            return parse_gyear(text);
        case AtomicKind::GYearMonth:
            return parse_gyearmonth(text);
        case AtomicKind::GMonth:
            return parse_gmonth(text);
        case AtomicKind::GMonthDay:
            return parse_gmonthday(text);
        default:
            return parse_gday(text);
    }
}

AtomicKind gregorian_kind(Code c) {
    switch (c) {
        case Code::GYear:
            return AtomicKind::GYear;
        case Code::GYearMonth:
            return AtomicKind::GYearMonth;
        case Code::GMonth:
            return AtomicKind::GMonth;
        case Code::GMonthDay:
            return AtomicKind::GMonthDay;
        default:
            return AtomicKind::GDay;
    }
}

Result<Atomic> cast_to_integer(const Atomic& v, const std::string& sv, AtomicType target) {
    Int128 result = 0;
    switch (v.kind()) {
        case AtomicKind::Boolean:
            result = v.as_bool() ? 1 : 0;
            break;
        case AtomicKind::Integer:
            result = v.as_integer();
            break;
        case AtomicKind::Decimal:
            result = v.as_decimal().trunc_to_i128();
            break;
        case AtomicKind::Double: {
            double d = v.as_double();
            if (!std::isfinite(d)) return std::unexpected(foca2("cannot cast NaN/INF to integer"));
            double t = std::trunc(d);
            if (std::fabs(t) > 1.7e38) return std::unexpected(foca2("double out of integer range"));
            result = static_cast<Int128>(t);
            break;
        }
        case AtomicKind::Float: {
            float f = v.as_float();
            if (!std::isfinite(f)) return std::unexpected(foca2("cannot cast NaN/INF to integer"));
            double t = std::trunc(static_cast<double>(f));
            // 2^127: the first magnitude beyond the 128-bit range.
            if (t >= 170141183460469231731687303715884105728.0) {
                result = std::numeric_limits<Int128>::max();
            } else if (t <= -170141183460469231731687303715884105728.0) {
                result = std::numeric_limits<Int128>::min();
            } else {
                result = static_cast<Int128>(t);
            }
            break;
        }
        case AtomicKind::String:
        case AtomicKind::UntypedAtomic: {
            auto n = parse_integer_text(tovik_common::text::trim(sv));
            if (!n) return std::unexpected(forg(sv, "integer"));
            result = *n;
            break;
        }
        default:
            return std::unexpected(xpty(v.kind(), "integer"));
    }
    if (auto bounds = detail::integer_bounds(target)) {
        if (result < bounds->first || result > bounds->second)
            return std::unexpected(Error(
                "FORG0001", fmt::format("value {} out of range for the requested integer type",
                                        format_integer(result))));
    }
    return Atomic::integer(result);
}

Result<Atomic> cast_to_decimal(const Atomic& v, const std::string& sv) {
    switch (v.kind()) {
        case AtomicKind::Boolean:
            return Atomic::decimal(*Decimal::from_i128(v.as_bool() ? 1 : 0));
        case AtomicKind::Integer: {
            auto d = Decimal::from_i128(v.as_integer());
            if (!d) return std::unexpected(Error("FOCA0001", "integer out of decimal range"));
            return Atomic::decimal(*d);
        }
        case AtomicKind::Decimal:
            return v;
        case AtomicKind::Double: {
            double x = v.as_double();
            if (!std::isfinite(x)) return std::unexpected(foca2("cannot cast NaN/INF to decimal"));
            auto d = Decimal::from_f64_exact(x);
            if (!d) return std::unexpected(Error("FOCA0001", "double out of decimal range"));
            return Atomic::decimal(*d);
        }
        case AtomicKind::Float: {
            float x = v.as_float();
            if (!std::isfinite(x)) return std::unexpected(foca2("cannot cast NaN/INF to decimal"));
            auto d = Decimal::from_f32_exact(x);
            if (!d) return std::unexpected(Error("FOCA0001", "float out of decimal range"));
            return Atomic::decimal(*d);
        }
        case AtomicKind::String:
        case AtomicKind::UntypedAtomic: {
            std::string_view t = tovik_common::text::trim(sv);
            if (!valid_number_lex(t, false)) return std::unexpected(forg(sv, "decimal"));
            auto d = Decimal::parse(t);
            if (!d) return std::unexpected(forg(sv, "decimal"));
            return Atomic::decimal(*d);
        }
        default:
            return std::unexpected(xpty(v.kind(), "decimal"));
    }
}

Result<Atomic> cast_to_floating(const Atomic& v, const std::string& sv, bool is_float) {
    std::string_view name = is_float ? "float" : "double";
    auto make = [&](double d) {
        return is_float ? Atomic::float_(static_cast<float>(d)) : Atomic::double_(d);
    };
    switch (v.kind()) {
        case AtomicKind::Boolean:
            return make(v.as_bool() ? 1.0 : 0.0);
        case AtomicKind::Integer:
            if (is_float) return Atomic::float_(static_cast<float>(v.as_integer()));
            return Atomic::double_(static_cast<double>(v.as_integer()));
        case AtomicKind::Decimal:
            return make(v.as_decimal().to_f64());
        case AtomicKind::Float:
            if (is_float) return v;
            return Atomic::double_(static_cast<double>(v.as_float()));
        case AtomicKind::Double:
            return make(v.as_double());
        case AtomicKind::String:
        case AtomicKind::UntypedAtomic: {
            std::string_view t = tovik_common::text::trim(sv);
            if (is_float) {
                auto f = parse_float_lex(t);
                if (!f) return std::unexpected(forg(sv, name));
                return Atomic::float_(*f);
            }
            auto d = parse_double_lex(t);
            if (!d) return std::unexpected(forg(sv, name));
            return Atomic::double_(*d);
        }
        default:
            return std::unexpected(xpty(v.kind(), name));
    }
}

Result<Atomic> cast_to_datetime(const Atomic& v, const std::string& sv) {
    switch (v.kind()) {
        case AtomicKind::Date: {
            auto p = parse_date_lex(v.text());
            if (!p) return std::unexpected(forg(sv, "dateTime"));
            return Atomic::temporal(AtomicKind::DateTime,
                                    canonical_datetime(p->year, p->month, p->day, 0, 0, 0, p->tz));
        }
        case AtomicKind::DateTime:
            return v;
        case AtomicKind::String:
        case AtomicKind::UntypedAtomic: {
            auto p = parse_datetime_lex(sv);
            if (!p) return std::unexpected(forg(sv, "dateTime"));
            return Atomic::temporal(AtomicKind::DateTime,
                                    canonical_datetime(p->year, p->month, p->day, p->hour,
                                                       p->minute, p->seconds, p->tz));
        }
        default:
            return std::unexpected(xpty(v.kind(), "dateTime"));
    }
}

Result<Atomic> cast_to_duration(const Atomic& v, const std::string& sv, Code target) {
    std::string_view name = AtomicType(target).local_name();
    DurationVal d;
    if (v.is_duration()) {
        d = v.as_duration();
    } else if (v.kind() == AtomicKind::String || v.kind() == AtomicKind::UntypedAtomic) {
        bool ym = target != Code::DayTimeDuration;
        bool dt = target != Code::YearMonthDuration;
        auto p = parse_duration_lex(sv, ym, dt);
        if (!p) return std::unexpected(forg(sv, name));
        d = *p;
    } else {
        return std::unexpected(xpty(v.kind(), name));
    }
    if (target == Code::YearMonthDuration) return Atomic::year_month_duration(d.months);
    if (target == Code::DayTimeDuration) return Atomic::day_time_duration(d.seconds);
    return Atomic::duration(d.months, d.seconds);
}

// One caster per target type: each takes the value, its text and the target.
using Caster = Result<Atomic> (*)(const Atomic& v, const std::string& sv, Code target);

bool is_text(const Atomic& v) {
    return v.kind() == AtomicKind::String || v.kind() == AtomicKind::UntypedAtomic;
}

Result<Atomic> to_string(const Atomic& v, const std::string&, Code) {
    return Atomic::string(v.to_xpath_string_shared());
}

Result<Atomic> to_normalized_string(const Atomic&, const std::string& sv, Code) {
    std::string s = sv;
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return Atomic::string(s);
}

Result<Atomic> to_token(const Atomic&, const std::string& sv, Code) {
    return Atomic::string(collapse_ws(sv));
}

Result<Atomic> to_language(const Atomic&, const std::string& sv, Code) {
    std::string s = collapse_ws(sv);
    if (!valid_language(s)) return std::unexpected(forg(sv, "language"));
    return Atomic::string(s);
}

Result<Atomic> to_name(const Atomic&, const std::string& sv, Code) {
    std::string s = collapse_ws(sv);
    if (!is_xml_name(s, true)) return std::unexpected(forg(sv, "Name"));
    return Atomic::string(s);
}

// NCName and the types derived from it (ID, IDREF, ENTITY).
Result<Atomic> to_ncname(const Atomic&, const std::string& sv, Code) {
    std::string s = collapse_ws(sv);
    if (!is_xml_name(s, false)) return std::unexpected(forg(sv, "NCName"));
    return Atomic::string(s);
}

Result<Atomic> to_nmtoken(const Atomic&, const std::string& sv, Code) {
    std::string s = collapse_ws(sv);
    if (!valid_nmtoken(s)) return std::unexpected(forg(sv, "NMTOKEN"));
    return Atomic::string(s);
}

Result<Atomic> to_boolean(const Atomic& v, const std::string& sv, Code) {
    switch (v.kind()) {
        case AtomicKind::Boolean:
            return v;
        case AtomicKind::Integer:
            return Atomic::boolean(v.as_integer() != 0);
        case AtomicKind::Decimal:
            return Atomic::boolean(!v.as_decimal().is_zero());
        case AtomicKind::Double: {
            double d = v.as_double();
            return Atomic::boolean(d != 0 && !std::isnan(d));
        }
        case AtomicKind::Float: {
            float f = v.as_float();
            return Atomic::boolean(f != 0 && !std::isnan(f));
        }
        case AtomicKind::String:
        case AtomicKind::UntypedAtomic:
            return cast_string_to_boolean(sv);
        default:
            return std::unexpected(xpty(v.kind(), "boolean"));
    }
}

Result<Atomic> to_integer(const Atomic& v, const std::string& sv, Code target) {
    return cast_to_integer(v, sv, target);
}

Result<Atomic> to_decimal(const Atomic& v, const std::string& sv, Code) {
    return cast_to_decimal(v, sv);
}

Result<Atomic> to_double(const Atomic& v, const std::string& sv, Code) {
    return cast_to_floating(v, sv, false);
}

Result<Atomic> to_float(const Atomic& v, const std::string& sv, Code) {
    return cast_to_floating(v, sv, true);
}

Result<Atomic> to_date(const Atomic& v, const std::string& sv, Code) {
    switch (v.kind()) {
        case AtomicKind::Date:
            return v;
        case AtomicKind::DateTime: {
            auto p = parse_datetime_lex(v.text());
            if (!p) return std::unexpected(forg(sv, "date"));
            return Atomic::temporal(AtomicKind::Date,
                                    canonical_date(p->year, p->month, p->day, p->tz));
        }
        case AtomicKind::String:
        case AtomicKind::UntypedAtomic: {
            auto p = parse_date_lex(sv);
            if (!p) return std::unexpected(forg(sv, "date"));
            return Atomic::temporal(AtomicKind::Date,
                                    canonical_date(p->year, p->month, p->day, p->tz));
        }
        default:
            return std::unexpected(xpty(v.kind(), "date"));
    }
}

Result<Atomic> to_datetime(const Atomic& v, const std::string& sv, Code) {
    return cast_to_datetime(v, sv);
}

Result<Atomic> to_datetime_stamp(const Atomic& v, const std::string& sv, Code) {
    auto r = cast_to_datetime(v, sv);
    if (!r) {
        if (r.error().code == "FORG0001") return std::unexpected(forg(sv, "dateTimeStamp"));
        return r;
    }
    if (!AtomicType(Code::DateTimeStamp).matches(*r))
        return std::unexpected(forg(sv, "dateTimeStamp"));
    return r;
}

Result<Atomic> to_time(const Atomic& v, const std::string& sv, Code) {
    switch (v.kind()) {
        case AtomicKind::Time:
            return v;
        case AtomicKind::DateTime: {
            auto p = parse_datetime_lex(v.text());
            if (!p) return std::unexpected(forg(sv, "time"));
            return Atomic::temporal(AtomicKind::Time,
                                    canonical_time(p->hour, p->minute, p->seconds, p->tz));
        }
        case AtomicKind::String:
        case AtomicKind::UntypedAtomic: {
            auto p = parse_time_lex(sv);
            if (!p) return std::unexpected(forg(sv, "time"));
            return Atomic::temporal(AtomicKind::Time,
                                    canonical_time(p->hour, p->minute, p->seconds, p->tz));
        }
        default:
            return std::unexpected(xpty(v.kind(), "time"));
    }
}

Result<Atomic> to_duration(const Atomic& v, const std::string& sv, Code target) {
    return cast_to_duration(v, sv, target);
}

// gYear, gYearMonth, gMonth, gMonthDay and gDay.
Result<Atomic> to_gregorian(const Atomic& v, const std::string& sv, Code target) {
    AtomicKind kind = gregorian_kind(target);
    std::string_view name = AtomicType(target).local_name();
    if (v.kind() == kind) return v;
    std::optional<GParts> p;
    if (v.kind() == AtomicKind::Date) {
        if (auto d = parse_date_lex(v.text())) p = GParts{d->year, d->month, d->day, d->tz};
    } else if (v.kind() == AtomicKind::DateTime) {
        if (auto d = parse_datetime_lex(v.text())) p = GParts{d->year, d->month, d->day, d->tz};
    } else if (is_text(v)) {
        p = parse_gregorian(kind, sv);
    } else {
        return std::unexpected(xpty(v.kind(), name));
    }
    if (!p) return std::unexpected(forg(sv, name));
    return Atomic::temporal(kind, write_gregorian(kind, p->year, p->month, p->day, p->tz));
}

Result<Atomic> to_hex_binary(const Atomic& v, const std::string& sv, Code) {
    switch (v.kind()) {
        case AtomicKind::HexBinary:
            return v;
        case AtomicKind::Base64Binary:
            return Atomic::hex_binary(v.bytes());
        case AtomicKind::String:
        case AtomicKind::UntypedAtomic: {
            auto b = hex_decode(sv);
            if (!b) return std::unexpected(forg(sv, "hexBinary"));
            return Atomic::hex_binary(std::move(*b));
        }
        default:
            return std::unexpected(xpty(v.kind(), "hexBinary"));
    }
}

Result<Atomic> to_base64_binary(const Atomic& v, const std::string& sv, Code) {
    switch (v.kind()) {
        case AtomicKind::Base64Binary:
            return v;
        case AtomicKind::HexBinary:
            return Atomic::base64_binary(v.bytes());
        case AtomicKind::String:
        case AtomicKind::UntypedAtomic: {
            auto b = base64_decode(sv);
            if (!b) return std::unexpected(forg(sv, "base64Binary"));
            return Atomic::base64_binary(std::move(*b));
        }
        default:
            return std::unexpected(xpty(v.kind(), "base64Binary"));
    }
}

Result<Atomic> to_any_uri(const Atomic& v, const std::string& sv, Code) {
    if (v.kind() == AtomicKind::AnyUri) return v;
    if (!is_text(v)) return std::unexpected(xpty(v.kind(), "anyURI"));
    std::string s = collapse_ws(sv);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        if (i + 2 >= s.size() || hex_value(s[i + 1]) < 0 || hex_value(s[i + 2]) < 0)
            return std::unexpected(forg(sv, "anyURI"));
    }
    return Atomic::any_uri(s);
}

Result<Atomic> to_untyped(const Atomic& v, const std::string&, Code) {
    return Atomic::untyped(v.to_xpath_string_shared());
}

Result<Atomic> to_any_atomic_type(const Atomic&, const std::string&, Code) {
    return std::unexpected(Error("XPST0080", "casting to xs:anyAtomicType is not permitted"));
}

Result<Atomic> to_qname(const Atomic& v, const std::string& sv, Code) {
    if (v.kind() == AtomicKind::QName) return v;
    if (v.kind() != AtomicKind::String) return std::unexpected(xpty(v.kind(), "QName"));
    std::string s = collapse_ws(sv);
    std::size_t colon = s.find(':');
    if (colon == std::string::npos) {
        if (!is_xml_name(s, false)) return std::unexpected(forg(sv, "QName"));
        return Atomic::qname(std::nullopt, std::nullopt, s);
    }
    std::string prefix = s.substr(0, colon);
    std::string local = s.substr(colon + 1);
    if (!is_xml_name(prefix, false) || !is_xml_name(local, false))
        return std::unexpected(forg(sv, "QName"));
    return Atomic::qname(std::nullopt, prefix, local);
}

Result<Atomic> to_notation(const Atomic&, const std::string&, Code) {
    return std::unexpected(Error("XPST0080", "casting to xs:NOTATION is not permitted"));
}

// The caster of each target type, in the order of AtomicType::Code.
constexpr std::array<Caster, Code::None> CASTERS{
    to_string,        to_normalized_string,
    to_token,         to_language,
    to_name,          to_ncname,
    to_ncname,        to_ncname,
    to_ncname,        to_nmtoken,
    to_boolean,       to_integer,
    to_integer,       to_integer,
    to_integer,       to_integer,
    to_integer,       to_integer,
    to_integer,       to_integer,
    to_integer,       to_integer,
    to_integer,       to_integer,
    to_decimal,       to_double,
    to_float,         to_date,
    to_datetime,      to_datetime_stamp,
    to_time,          to_duration,
    to_duration,      to_duration,
    to_gregorian,     to_gregorian,
    to_gregorian,     to_gregorian,
    to_gregorian,     to_hex_binary,
    to_base64_binary, to_any_uri,
    to_untyped,       to_any_atomic_type,
    to_qname,         to_notation,
};

// Rows that must line up with the enumeration: a type added or moved there
// fails here rather than casting with the wrong row.
static_assert(CASTERS[Code::String] == to_string && CASTERS[Code::Entity] == to_ncname &&
              CASTERS[Code::NmToken] == to_nmtoken && CASTERS[Code::Boolean] == to_boolean &&
              CASTERS[Code::UnsignedByte] == to_integer && CASTERS[Code::Decimal] == to_decimal &&
              CASTERS[Code::Float] == to_float &&
              CASTERS[Code::DateTimeStamp] == to_datetime_stamp &&
              CASTERS[Code::DayTimeDuration] == to_duration &&
              CASTERS[Code::GDay] == to_gregorian && CASTERS[Code::AnyUri] == to_any_uri &&
              CASTERS[Code::AnyAtomicType] == to_any_atomic_type &&
              CASTERS[Code::Notation] == to_notation);

}  // namespace

Result<Atomic> cast_atomic(const Atomic& v, AtomicType target) {
    if (target.code() >= Code::None)
        return std::unexpected(Error("XPST0051", "unknown atomic type"));
    return CASTERS[target.code()](v, v.to_xpath_string(), target.code());
}

Result<Atomic> resolve_qname_literal(const NamespaceBindings& bindings, std::string_view text) {
    std::string_view t = tovik_common::text::trim(text);
    auto invalid = [&] {
        return std::unexpected(Error("FORG0001", fmt::format("invalid QName '{}'", text)));
    };
    std::size_t colon = t.find(':');
    if (colon != std::string_view::npos) {
        std::string prefix(t.substr(0, colon));
        std::string local(t.substr(colon + 1));
        if (!is_xml_name(prefix, false) || !is_xml_name(local, false)) return invalid();
        std::string ns;
        if (auto it = bindings.find(prefix); it != bindings.end()) {
            ns = it->second;
        } else if (prefix == "xs") {
            ns = "http://www.w3.org/2001/XMLSchema";
        } else if (prefix == "xml") {
            ns = "http://www.w3.org/XML/1998/namespace";
        } else if (prefix == "fn") {
            ns = "http://www.w3.org/2005/xpath-functions";
        } else {
            return std::unexpected(
                Error("FONS0004", fmt::format("no namespace bound to prefix '{}'", prefix)));
        }
        return Atomic::qname(std::move(ns), std::move(prefix), std::move(local));
    }
    if (!is_xml_name(t, false)) return invalid();
    std::optional<std::string> ns;
    if (auto it = bindings.find(""); it != bindings.end() && !it->second.empty()) ns = it->second;
    return Atomic::qname(std::move(ns), std::nullopt, std::string(t));
}

}  // namespace schematron_xpath::value
