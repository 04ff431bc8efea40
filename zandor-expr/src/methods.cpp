#include "methods.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>

#include "regex.hpp"
#include "text.hpp"

namespace zandor_expr::eval {

using Kind = Value::Kind;

namespace {

std::unexpected<EvalError> fail(std::string message) {
    return std::unexpected(EvalError{std::move(message)});
}

// Argument n, or Null when it is missing.
std::expected<Value, EvalError> arg_or_null(Args args, std::size_t n, const Scope& scope) {
    if (n >= args.size()) return Value();
    return eval(args[n], scope);
}

// Positions of slice: NaN is 0, a negative counts back from the length.
std::size_t slice_position(double d, std::size_t length) {
    if (std::isnan(d)) return 0;
    const double len = static_cast<double>(length);
    if (d < 0) return static_cast<std::size_t>(std::max(0.0, len + std::trunc(d)));
    return static_cast<std::size_t>(std::min(std::trunc(d), len));
}

// Positions of substring: NaN and negatives are 0.
std::size_t substring_position(double d, std::size_t length) {
    if (std::isnan(d) || d < 0) return 0;
    return static_cast<std::size_t>(std::min(std::trunc(d), static_cast<double>(length)));
}

struct Range {
    std::size_t begin, end;
};

std::expected<Range, EvalError> slice_range(Args args, const Scope& scope, std::size_t length) {
    std::size_t begin = 0, end = length;
    if (args.size() > 0)
        begin = slice_position(TOVIK_TRY(eval(args[0], scope)).to_number(), length);
    if (args.size() > 1) end = slice_position(TOVIK_TRY(eval(args[1], scope)).to_number(), length);
    return Range{begin, std::max(begin, end)};
}

std::vector<Value> split(std::string_view s, std::string_view separator) {
    std::vector<Value> pieces;
    if (separator.empty()) {
        for (std::size_t pos = 0; pos < s.size();) {
            const std::size_t start = pos;
            text::next_char(s, pos);
            pieces.push_back(Value::string(std::string(s.substr(start, pos - start))));
        }
        return pieces;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(separator, start);
        if (at == std::string_view::npos) break;
        pieces.push_back(Value::string(std::string(s.substr(start, at - start))));
        start = at + separator.size();
    }
    pieces.push_back(Value::string(std::string(s.substr(start))));
    return pieces;
}

}  // namespace

std::expected<Value, EvalError> string_method(const Value& receiver, std::string_view name,
                                              Args args, const Scope& scope) {
    const std::string_view s = receiver.as_str();
    if (name == "trim") return Value::string(std::string(tovik_common::text::trim(s)));
    if (name == "toLowerCase") return Value::string(text::to_lower(s));
    if (name == "toUpperCase") return Value::string(text::to_upper(s));
    if (name == "toString") return receiver;
    if (name == "length") return Value::integer(static_cast<std::int64_t>(text::utf16_length(s)));
    if (name == "contains" || name == "includes" || name == "startsWith" || name == "endsWith" ||
        name == "indexOf") {
        const std::string needle = TOVIK_TRY(arg_or_null(args, 0, scope)).to_js_string();
        if (name == "startsWith") return Value::boolean(s.starts_with(needle));
        if (name == "endsWith") return Value::boolean(s.ends_with(needle));
        const std::size_t at = s.find(needle);
        if (name == "indexOf")
            return Value::integer(at == std::string_view::npos
                                      ? -1
                                      : static_cast<std::int64_t>(text::utf16_offset(s, at)));
        return Value::boolean(at != std::string_view::npos);
    }
    if (name == "charAt") {
        const double i = TOVIK_TRY(arg_or_null(args, 0, scope)).to_number();
        const std::u16string units = text::to_utf16(s);
        if (!(i >= 0) || i != std::trunc(i) || i >= static_cast<double>(units.size()))
            return Value::string(std::string());
        return Value::string(
            text::from_utf16(std::u16string_view(&units[static_cast<std::size_t>(i)], 1)));
    }
    if (name == "search") {
        Value pattern = TOVIK_TRY(arg_or_null(args, 0, scope));
        if (args.empty() || pattern.kind() != Kind::Regex)
            return fail(fmt::format("search() erwartet Regex, bekam {}", pattern.debug()));
        auto found = regex::search(pattern.as_regex(), s);
        if (!found) return fail(std::move(found).error());
        return Value::integer(*found ? static_cast<std::int64_t>(**found) : -1);
    }
    if (name == "split") {
        if (args.empty()) return Value::array({receiver});
        Value separator = TOVIK_TRY(eval(args[0], scope));
        if (separator.is_null()) return Value::array({receiver});
        return Value::array(split(s, separator.to_js_string()));
    }
    if (name == "slice" || name == "substring") {
        const std::u16string units = text::to_utf16(s);
        Range r{0, units.size()};
        if (name == "slice") {
            r = TOVIK_TRY(slice_range(args, scope, units.size()));
        } else {
            if (args.size() > 0)
                r.begin =
                    substring_position(TOVIK_TRY(eval(args[0], scope)).to_number(), units.size());
            if (args.size() > 1)
                r.end =
                    substring_position(TOVIK_TRY(eval(args[1], scope)).to_number(), units.size());
            if (r.begin > r.end) std::swap(r.begin, r.end);
        }
        return Value::string(
            text::from_utf16(std::u16string_view(units).substr(r.begin, r.end - r.begin)));
    }
    return fail(fmt::format("String-Methode '{}' nicht unterstützt", name));
}

std::expected<Value, EvalError> array_method(const Value& receiver, std::string_view name,
                                             Args args, const Scope& scope) {
    const std::span<const Value> elements = receiver.as_array();
    if (name == "length") return Value::integer(static_cast<std::int64_t>(elements.size()));
    if (name == "toString") return Value::string(receiver.to_js_string());
    if (name == "indexOf" || name == "contains" || name == "includes") {
        if (args.empty())
            return fail(name == "indexOf" ? "indexOf() ohne Argument" : "contains() ohne Argument");
        const Value needle = TOVIK_TRY(eval(args[0], scope));
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (elements[i].strict_eq(needle))
                return name == "indexOf" ? Value::integer(static_cast<std::int64_t>(i))
                                         : Value::boolean(true);
        }
        return name == "indexOf" ? Value::integer(-1) : Value::boolean(false);
    }
    if (name == "slice") {
        const Range r = TOVIK_TRY(slice_range(args, scope, elements.size()));
        return Value::array(
            std::vector<Value>(elements.begin() + static_cast<std::ptrdiff_t>(r.begin),
                               elements.begin() + static_cast<std::ptrdiff_t>(r.end)));
    }
    const bool is_map = name == "map", is_filter = name == "filter", is_some = name == "some",
               is_every = name == "every", is_find = name == "findIndex";
    if (!(is_map || is_filter || is_some || is_every || is_find))
        return fail(fmt::format("Array-Methode '{}' nicht unterstützt", name));
    if (args.empty()) return fail(fmt::format("{}() ohne Argument", name));
    if (elements.empty()) {
        if (is_some) return Value::boolean(false);
        if (is_every) return Value::boolean(true);
        if (is_find) return Value::integer(-1);
        return Value::array({});
    }
    const ast::Expr& fn = args[0];
    if (fn.kind != ast::ExprKind::Arrow) return fail("Funktionsargument erwartet (Arrow-Funktion)");
    std::vector<Value> out;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const BindScope bound(scope, fn.text, elements[i]);
        Value result = TOVIK_TRY(eval(*fn.first, bound));
        if (is_map) {
            out.push_back(std::move(result));
        } else if (is_filter) {
            if (result.truthy()) out.push_back(elements[i]);
        } else if (is_some) {
            if (result.truthy()) return Value::boolean(true);
        } else if (is_every) {
            if (!result.truthy()) return Value::boolean(false);
        } else if (result.truthy()) {
            return Value::integer(static_cast<std::int64_t>(i));
        }
    }
    if (is_some) return Value::boolean(false);
    if (is_every) return Value::boolean(true);
    if (is_find) return Value::integer(-1);
    return Value::array(std::move(out));
}

std::expected<Value, EvalError> regex_method(const Value& receiver, std::string_view name,
                                             Args args, const Scope& scope) {
    if (name != "test") return fail(fmt::format("Regex-Methode '{}' nicht unterstützt", name));
    if (args.empty()) return fail("test() ohne Argument");
    const std::string subject = TOVIK_TRY(eval(args[0], scope)).to_js_string();
    auto found = regex::search(receiver.as_regex(), subject);
    if (!found) return fail(std::move(found).error());
    return Value::boolean(found->has_value());
}

std::expected<Value, EvalError> math_call(std::string_view name, std::span<const double> args) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double x = args.size() > 0 ? args[0] : nan;
    const double y = args.size() > 1 ? args[1] : nan;
    if (name == "abs") return Value::real(std::fabs(x));
    if (name == "floor") return Value::real(std::floor(x));
    if (name == "ceil") return Value::real(std::ceil(x));
    if (name == "trunc") return Value::real(std::trunc(x));
    if (name == "round") return Value::real(std::floor(x + 0.5));
    if (name == "sqrt") return Value::real(std::sqrt(x));
    if (name == "pow") return Value::real(std::pow(x, y));
    if (name == "min" || name == "max") {
        const bool is_min = name == "min";
        double best = is_min ? INFINITY : -INFINITY;
        for (double a : args) {
            if (std::isnan(a)) continue;
            best = is_min ? std::min(best, a) : std::max(best, a);
        }
        return Value::real(best);
    }
    return fail(fmt::format("Math.{} nicht unterstützt", name));
}

}  // namespace zandor_expr::eval
