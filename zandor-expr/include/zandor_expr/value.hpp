#pragma once

// The one value type of the rule-test language. Text, arrays and compiled
// regular expressions are immutable and shared through single-threaded
// reference counts: values never leave the thread that made them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace zandor_expr::value {

// A pattern compiled by the ECMAScript-style engine, with its source text as
// written between the slashes.
struct CompiledRegex {
    std::string source;
    pcre2_real_code_8* regex = nullptr;  // owned

    CompiledRegex(std::string source, pcre2_real_code_8* regex);
    CompiledRegex(const CompiledRegex&) = delete;
    CompiledRegex& operator=(const CompiledRegex&) = delete;
    ~CompiledRegex();
};

class Value {
  public:
    enum class Kind : std::uint8_t { Null, Bool, Int, Real, Str, Array, Regex };

    Value() noexcept = default;
    Value(const Value& other) noexcept;
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other) noexcept;
    Value& operator=(Value&& other) noexcept;
    ~Value();

    static Value null() { return Value(); }
    static Value boolean(bool b);
    static Value integer(std::int64_t i);
    static Value real(double d);
    static Value string(std::string text);
    static Value array(std::vector<Value> elements);
    static Value regex(std::string source, pcre2_real_code_8* code);

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool as_bool() const { return payload_.b; }
    std::int64_t as_int() const { return payload_.i; }
    double as_real() const { return payload_.d; }
    std::string_view as_str() const;
    std::span<const Value> as_array() const;
    const CompiledRegex& as_regex() const;
    // Whether both hold the very same shared text, list or pattern.
    bool same_payload(const Value& other) const;

    double to_number() const;
    std::string to_js_string() const;
    bool truthy() const;
    bool loose_eq(const Value& other) const;
    bool strict_eq(const Value& other) const;
    // Int(42), Real(0.5), Str("a"), Array([Null, Bool(true)]) ...
    std::string debug() const;

    struct Box;

  private:
    void release() noexcept;

    Kind kind_ = Kind::Null;
    union Payload {
        bool b;
        std::int64_t i;
        double d;
        Box* box;
    } payload_{.i = 0};
};

// Number texts of the language.
// Positional shortest round-trip form: 2, 0.30000000000000004, 0.00000015,
// 1 followed by 21 zeros; NaN, Infinity, -Infinity.
std::string number_to_js_string(double d);
// Debug form: 2.0, 0.5, 1e16, 1.5e-7, NaN, inf, -inf.
std::string number_debug(double d);
// Text to number: trimmed decimal literal, inf, infinity, nan; empty gives 0;
// anything else NaN.
double string_to_number(std::string_view text);
// A text between double quotes with quotes, backslashes and controls escaped.
std::string quoted_debug(std::string_view text);

}  // namespace zandor_expr::value

namespace zandor_expr {
using value::Value;
}
