// Canonical representations (XML Schema Part 2, section 3, "canonical representation").
#include "tovik_xsd/datatypes/canon.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "tovik_xsd/datatypes/compare.hpp"

namespace tovik_xsd::datatypes::canon {

namespace {

std::string pad2(std::uint32_t v) { return fmt::format("{:02}", v); }

std::string year_text(std::int64_t y) {
    // Four characters, the minus sign counting among them.
    if (y < 0) return fmt::format("-{:03}", -y);
    return fmt::format("{:04}", y);
}

std::string float_text(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", d);
    return buf;
}

std::string date_text(const ValDateTime& in) {
    ValDateTime v = in;
    if (v.date.has_tz) v = compare::date_normalize(in, 0);
    const DateRecord& d = v.date;
    std::string z = in.date.has_tz ? "Z" : "";
    std::string secs = format_general(d.second, 2);
    switch (in.type) {
        case XS_TIME:
            return pad2(d.hour) + ":" + pad2(d.minute) + ":" + secs + z;
        case XS_DATE:
            return year_text(d.year) + "-" + pad2(d.month) + "-" + pad2(d.day) + z;
        case XS_DATETIME:
            return year_text(d.year) + "-" + pad2(d.month) + "-" + pad2(d.day) + "T" +
                   pad2(d.hour) + ":" + pad2(d.minute) + ":" + secs + z;
        case XS_GYEAR:
            return year_text(d.year);
        case XS_GYEARMONTH:
            if (d.year < 0) return fmt::format("-{:04}-{}", -d.year, pad2(d.month));
            return year_text(d.year) + "-" + pad2(d.month);
        case XS_GMONTH:
            return "--" + pad2(d.month);
        case XS_GMONTHDAY:
            return "--" + pad2(d.month) + "-" + pad2(d.day);
        case XS_GDAY:
            return "---" + pad2(d.day);
        default:
            return "???";
    }
}

std::string duration_text(const ValDuration& d) {
    bool neg = d.months < 0 || d.days < 0 || d.seconds < 0;
    std::uint64_t months = static_cast<std::uint64_t>(d.months < 0 ? -d.months : d.months);
    double secs = std::fabs(d.seconds);
    double whole_days = std::floor(secs / 86400);
    secs -= whole_days * 86400;
    std::uint64_t days = static_cast<std::uint64_t>(d.days < 0 ? -d.days : d.days) +
                         static_cast<std::uint64_t>(whole_days);
    double hours = std::floor(secs / 3600);
    secs -= hours * 3600;
    double minutes = std::floor(secs / 60);
    secs -= minutes * 60;
    return fmt::format("{}P{}Y{}M{}DT{}H{}M{}S", neg ? "-" : "", months / 12, months % 12, days,
                       static_cast<std::uint64_t>(hours), static_cast<std::uint64_t>(minutes),
                       format_general(secs, 0));
}

}  // namespace

std::string format_general(double value, std::size_t width) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14g", value);
    std::string s = buf;
    // The integral digits are padded to the width (seconds read "05.5"); the exponential form
    // is left as it is.
    if (s.find('e') != std::string::npos) return s;
    std::size_t at = (!s.empty() && s[0] == '-') ? 1 : 0;
    std::size_t dot = s.find('.');
    std::size_t digits = (dot == std::string::npos ? s.size() : dot) - at;
    if (digits >= width) return s;
    return s.substr(0, at) + std::string(width - digits, '0') + s.substr(at);
}

std::optional<std::string> get_canon_value(const SchemaVal& value) {
    switch (value.v.index()) {
        case 0: {
            const auto& s = std::get<ValString>(value.v);
            std::string buf;
            switch (s.type) {
                case XS_STRING:
                    return s.text;
                case XS_NORMALIZED_STRING:
                    return std::string(whitespace_replace(s.text, buf));
                case XS_TOKEN:
                case XS_LANGUAGE:
                case XS_NMTOKEN:
                case XS_NAME:
                case XS_NCNAME:
                case XS_ID:
                case XS_IDREF:
                case XS_ENTITY:
                case XS_ANYURI:
                    return std::string(collapse_string(s.text, buf));
                default:
                    return "???";
            }
        }
        case 1: {
            const auto& d = std::get<ValDecimal>(value.v);
            if (d.type == XS_DECIMAL)
                return d.dec.digits[0] == '+' ? d.dec.digits.substr(1) : d.dec.digits;
            if (d.type >= XS_INTEGER && d.type <= XS_UNSIGNED_BYTE) {
                std::string_view body = std::string_view(d.dec.digits).substr(1);
                std::string ip(body.substr(0, body.find('.')));
                return d.dec.digits[0] == '-' ? "-" + ip : ip;
            }
            return "???";
        }
        case 2:
            return date_text(std::get<ValDateTime>(value.v));
        case 3:
            return duration_text(std::get<ValDuration>(value.v));
        case 4: {
            const auto& q = std::get<ValQName>(value.v);
            if (q.type == XS_QNAME) return q.ns ? "{" + *q.ns + "}" + q.local : q.local;
            if (q.type == XS_NOTATION) return collapse_string(q.local);
            return "???";
        }
        case 5:
            return std::get<ValHexBinary>(value.v).digits;
        case 6:
            return std::get<ValBase64Binary>(value.v).text;
        case 7:
            return float_text(static_cast<double>(std::get<ValFloat>(value.v).value));
        case 8:
            return float_text(std::get<ValDouble>(value.v).value);
        default:
            return std::get<ValBoolean>(value.v).value ? "true" : "false";
    }
}

}  // namespace tovik_xsd::datatypes::canon
