#include <zandor_expr/value.hpp>

#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <tovik_common/text.hpp>

#include "regex.hpp"
#include "text.hpp"

namespace zandor_expr::value {

// Shared payloads: a single-threaded count before the held thing.
struct Value::Box {
    std::size_t refs = 1;
    virtual ~Box() = default;
};

namespace {

struct StrBox final : Value::Box {
    std::string text;
    explicit StrBox(std::string t) : text(std::move(t)) {}
};

struct ArrayBox final : Value::Box {
    std::vector<Value> elements;
    explicit ArrayBox(std::vector<Value> e) : elements(std::move(e)) {}
};

struct RegexBox final : Value::Box {
    CompiledRegex regex;
    RegexBox(std::string source, pcre2_real_code_8* code) : regex(std::move(source), code) {}
};

bool is_shared(Value::Kind k) {
    return k == Value::Kind::Str || k == Value::Kind::Array || k == Value::Kind::Regex;
}

// Shortest round-trip digits of a finite, non-zero magnitude and the decimal
// exponent of its first digit: value = 0.d1d2d3... * 10^(exponent + 1).
struct Digits {
    std::string digits;
    int exponent = 0;
};

Digits shortest_digits(double magnitude) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = s.find('e');
    Digits d;
    for (char c : s.substr(0, e))
        if (c != '.') d.digits.push_back(c);
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), d.exponent);
    return d;
}

// Digits laid out positionally with the decimal exponent of the first digit.
std::string positional(const Digits& d) {
    std::string out;
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent < 0) {
        out = "0.";
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out += d.digits;
    } else if (d.exponent + 1 >= n) {
        out = d.digits;
        out.append(static_cast<std::size_t>(d.exponent + 1 - n), '0');
    } else {
        out = d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1));
        out.push_back('.');
        out += d.digits.substr(static_cast<std::size_t>(d.exponent + 1));
    }
    return out;
}

}  // namespace

CompiledRegex::CompiledRegex(std::string s, pcre2_real_code_8* code)
    : source(std::move(s)), regex(code) {}

CompiledRegex::~CompiledRegex() { regex::free_code(regex); }

Value::Value(const Value& other) noexcept : kind_(other.kind_), payload_(other.payload_) {
    if (is_shared(kind_)) ++payload_.box->refs;
}

Value::Value(Value&& other) noexcept : kind_(other.kind_), payload_(other.payload_) {
    other.kind_ = Kind::Null;
}

Value& Value::operator=(const Value& other) noexcept {
    if (this != &other) {
        if (is_shared(other.kind_)) ++other.payload_.box->refs;
        release();
        kind_ = other.kind_;
        payload_ = other.payload_;
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        release();
        kind_ = other.kind_;
        payload_ = other.payload_;
        other.kind_ = Kind::Null;
    }
    return *this;
}

Value::~Value() { release(); }

void Value::release() noexcept {
    if (is_shared(kind_) && --payload_.box->refs == 0) delete payload_.box;
    kind_ = Kind::Null;
}

Value Value::boolean(bool b) {
    Value v;
    v.kind_ = Kind::Bool;
    v.payload_.b = b;
    return v;
}

Value Value::integer(std::int64_t i) {
    Value v;
    v.kind_ = Kind::Int;
    v.payload_.i = i;
    return v;
}

Value Value::real(double d) {
    Value v;
    v.kind_ = Kind::Real;
    v.payload_.d = d;
    return v;
}

Value Value::string(std::string text) {
    Value v;
    v.payload_.box = new StrBox(std::move(text));
    v.kind_ = Kind::Str;
    return v;
}

Value Value::array(std::vector<Value> elements) {
    Value v;
    v.payload_.box = new ArrayBox(std::move(elements));
    v.kind_ = Kind::Array;
    return v;
}

Value Value::regex(std::string source, pcre2_real_code_8* code) {
    Value v;
    v.payload_.box = new RegexBox(std::move(source), code);
    v.kind_ = Kind::Regex;
    return v;
}

std::string_view Value::as_str() const { return static_cast<const StrBox*>(payload_.box)->text; }

std::span<const Value> Value::as_array() const {
    return static_cast<const ArrayBox*>(payload_.box)->elements;
}

const CompiledRegex& Value::as_regex() const {
    return static_cast<const RegexBox*>(payload_.box)->regex;
}

bool Value::same_payload(const Value& other) const {
    return is_shared(kind_) && kind_ == other.kind_ && payload_.box == other.payload_.box;
}

double Value::to_number() const {
    switch (kind_) {
        case Kind::Null:
            return 0;
        case Kind::Bool:
            return payload_.b ? 1 : 0;
        case Kind::Int:
            return static_cast<double>(payload_.i);
        case Kind::Real:
            return payload_.d;
        case Kind::Str:
            return string_to_number(as_str());
        case Kind::Array: {
            const auto elements = as_array();
            if (elements.empty()) return 0;
            if (elements.size() == 1) return elements[0].to_number();
            return std::nan("");
        }
        case Kind::Regex:
            return std::nan("");
    }
    return std::nan("");
}

std::string Value::to_js_string() const {
    switch (kind_) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return payload_.b ? "true" : "false";
        case Kind::Int:
            return fmt::format("{}", payload_.i);
        case Kind::Real:
            return number_to_js_string(payload_.d);
        case Kind::Str:
            return std::string(as_str());
        case Kind::Array: {
            std::string out;
            bool first = true;
            for (const Value& e : as_array()) {
                if (!first) out.push_back(',');
                first = false;
                if (!e.is_null()) out += e.to_js_string();
            }
            return out;
        }
        case Kind::Regex:
            return "/" + as_regex().source + "/";
    }
    return {};
}

bool Value::truthy() const {
    switch (kind_) {
        case Kind::Null:
            return false;
        case Kind::Bool:
            return payload_.b;
        case Kind::Int:
            return payload_.i != 0;
        case Kind::Real:
            return payload_.d != 0 && !std::isnan(payload_.d);
        case Kind::Str:
            return !as_str().empty();
        case Kind::Array:
        case Kind::Regex:
            return true;
    }
    return false;
}

bool Value::loose_eq(const Value& other) const {
    if (kind_ == Kind::Null) return other.kind_ == Kind::Null;
    if (other.kind_ == Kind::Null) return false;
    if (kind_ == other.kind_) {
        switch (kind_) {
            case Kind::Int:
                return payload_.i == other.payload_.i;
            case Kind::Str:
                return as_str() == other.as_str();
            case Kind::Bool:
                return payload_.b == other.payload_.b;
            case Kind::Array:
            case Kind::Regex:
                return same_payload(other);
            default:
                break;
        }
    }
    const double a = to_number();
    const double b = other.to_number();
    return a == b;  // false when either is NaN
}

bool Value::strict_eq(const Value& other) const {
    const bool num_a = kind_ == Kind::Int || kind_ == Kind::Real;
    const bool num_b = other.kind_ == Kind::Int || other.kind_ == Kind::Real;
    if (num_a || num_b) return num_a && num_b && to_number() == other.to_number();
    if (kind_ != other.kind_) return false;
    switch (kind_) {
        case Kind::Null:
            return true;
        case Kind::Bool:
            return payload_.b == other.payload_.b;
        case Kind::Str:
            return as_str() == other.as_str();
        default:
            return same_payload(other);
    }
}

std::string Value::debug() const {
    switch (kind_) {
        case Kind::Null:
            return "Null";
        case Kind::Bool:
            return payload_.b ? "Bool(true)" : "Bool(false)";
        case Kind::Int:
            return fmt::format("Int({})", payload_.i);
        case Kind::Real:
            return fmt::format("Real({})", number_debug(payload_.d));
        case Kind::Str:
            return fmt::format("Str({})", quoted_debug(as_str()));
        case Kind::Array: {
            std::string out = "Array([";
            bool first = true;
            for (const Value& e : as_array()) {
                if (!first) out += ", ";
                first = false;
                out += e.debug();
            }
            return out + "])";
        }
        case Kind::Regex:
            return fmt::format("Regex(CompiledRegex {{ source: {}, regex: {} }})",
                               quoted_debug(as_regex().source), regex::code_debug(as_regex()));
    }
    return {};
}

std::string number_to_js_string(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0) return "0";
    if (d == std::trunc(d) && std::fabs(d) < 1e21) return fmt::format("{:.0f}", d);
    std::string out = d < 0 ? "-" : "";
    return out + positional(shortest_digits(std::fabs(d)));
}

std::string number_debug(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    std::string sign = std::signbit(d) ? "-" : "";
    if (d == 0) return sign + "0.0";
    const double m = std::fabs(d);
    const Digits digits = shortest_digits(m);
    if (m >= 1e16 || m < 1e-4) {
        std::string out = sign + digits.digits.substr(0, 1);
        if (digits.digits.size() > 1) out += "." + digits.digits.substr(1);
        return out + fmt::format("e{}", digits.exponent);
    }
    std::string out = sign + positional(digits);
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
}

double string_to_number(std::string_view raw) {
    const std::string_view s = tovik_common::text::trim(raw);
    if (s.empty()) return 0;
    std::size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    std::string lower;
    for (char c : s.substr(i))
        lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    if (lower == "inf" || lower == "infinity") return negative ? -INFINITY : INFINITY;
    if (lower == "nan") return std::nan("");
    // Decimal literal: digits, optional fraction, optional exponent.
    std::size_t p = i;
    std::size_t int_digits = 0, frac_digits = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++int_digits;
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++frac_digits;
    }
    if (int_digits + frac_digits == 0) return std::nan("");
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        ++p;
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
        std::size_t exp_digits = 0;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++exp_digits;
        if (exp_digits == 0) return std::nan("");
    }
    if (p != s.size()) return std::nan("");
    std::string body(s.substr(i));
    if (body.front() == '.') body.insert(body.begin(), '0');
    // Beyond the range of a double: infinity or zero.
    const double value = tovik_common::text::read_double(body).value_or(std::nan(""));
    return negative ? -value : value;
}

std::string quoted_debug(std::string_view s) { return tovik_common::text::debug_quoted(s); }

}  // namespace zandor_expr::value
