#include <zandor_expr/eval.hpp>

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include <tovik_common/expected.hpp>

#include "methods.hpp"
#include "regex.hpp"
#include "text.hpp"

namespace zandor_expr::eval {

using ast::BinaryOp;
using ast::Expr;
using ast::ExprKind;
using Kind = Value::Kind;

namespace {

std::unexpected<EvalError> fail(std::string message) {
    return std::unexpected(EvalError{std::move(message)});
}

// ECMAScript ToInt32: truncate, reduce modulo 2^32, read as signed.
std::int32_t to_int32(double d) {
    if (!std::isfinite(d) || d == 0) return 0;
    double t = std::fmod(std::trunc(d), 4294967296.0);
    if (t < 0) t += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(t));
}

Value arithmetic(BinaryOp op, const Value& a, const Value& b) {
    const bool ints = a.kind() == Kind::Int && b.kind() == Kind::Int;
    if (ints && op != BinaryOp::Div) {
        const std::int64_t x = a.as_int();
        const std::int64_t y = b.as_int();
        std::int64_t r;
        switch (op) {
            case BinaryOp::Add:
                if (!__builtin_add_overflow(x, y, &r)) return Value::integer(r);
                break;
            case BinaryOp::Sub:
                if (!__builtin_sub_overflow(x, y, &r)) return Value::integer(r);
                break;
            case BinaryOp::Mul:
                if (!__builtin_mul_overflow(x, y, &r)) return Value::integer(r);
                break;
            case BinaryOp::Mod:
                if (y == -1)
                    return Value::integer(0);  // also the smallest Int, whose quotient overflows
                if (y != 0) return Value::integer(x % y);
                break;
            default:
                break;
        }
    }
    const double x = a.to_number();
    const double y = b.to_number();
    switch (op) {
        case BinaryOp::Add:
            return Value::real(x + y);
        case BinaryOp::Sub:
            return Value::real(x - y);
        case BinaryOp::Mul:
            return Value::real(x * y);
        case BinaryOp::Div:
            return Value::real(x / y);
        default:
            return Value::real(std::fmod(x, y));
    }
}

std::expected<Value, EvalError> binary(const Expr& e, const Scope& scope) {
    const BinaryOp op = e.binary_op;
    Value left = TOVIK_TRY(eval(*e.first, scope));
    if (op == BinaryOp::And) return left.truthy() ? eval(*e.second, scope) : left;
    if (op == BinaryOp::Or) return left.truthy() ? left : eval(*e.second, scope);
    Value right = TOVIK_TRY(eval(*e.second, scope));
    switch (op) {
        case BinaryOp::Eq:
            return Value::boolean(left.loose_eq(right));
        case BinaryOp::Ne:
            return Value::boolean(!left.loose_eq(right));
        case BinaryOp::StrictEq:
            return Value::boolean(left.strict_eq(right));
        case BinaryOp::StrictNe:
            return Value::boolean(!left.strict_eq(right));
        case BinaryOp::Lt:
            return compare(left, right, Ordering::Less);
        case BinaryOp::Le:
            return compare(left, right, Ordering::NotGreater);
        case BinaryOp::Gt:
            return compare(left, right, Ordering::Greater);
        case BinaryOp::Ge:
            return compare(left, right, Ordering::NotLess);
        case BinaryOp::Add:
            if (left.kind() == Kind::Str || right.kind() == Kind::Str)
                return Value::string(left.to_js_string() + right.to_js_string());
            return arithmetic(op, left, right);
        case BinaryOp::Sub:
        case BinaryOp::Mul:
        case BinaryOp::Div:
        case BinaryOp::Mod:
            return arithmetic(op, left, right);
        case BinaryOp::BitAnd:
            return Value::integer(to_int32(left.to_number()) & to_int32(right.to_number()));
        case BinaryOp::BitOr:
            return Value::integer(to_int32(left.to_number()) | to_int32(right.to_number()));
        case BinaryOp::BitXor:
            return Value::integer(to_int32(left.to_number()) ^ to_int32(right.to_number()));
        default:
            break;
    }
    return Value();
}

std::expected<Value, EvalError> member(const Expr& e, const Scope& scope) {
    Value object = TOVIK_TRY(eval(*e.first, scope));
    if (e.text == "length") {
        if (object.kind() == Kind::Array)
            return Value::integer(static_cast<std::int64_t>(object.as_array().size()));
        if (object.kind() == Kind::Str)
            return Value::integer(static_cast<std::int64_t>(text::utf16_length(object.as_str())));
    }
    if (object.is_null()) return fail(fmt::format("Property '{}' auf null", e.text));
    return fail(fmt::format("unbekannte Property '{}' auf {}", e.text, object.debug()));
}

std::expected<Value, EvalError> call(const Expr& e, const Scope& scope) {
    const Expr& target = *e.first;
    if (target.kind == ExprKind::Ident && target.text == "Math" && !scope.lookup("Math")) {
        std::vector<double> numbers;
        numbers.reserve(e.args.size());
        for (const Expr& arg : e.args) numbers.push_back(TOVIK_TRY(eval(arg, scope)).to_number());
        return math_call(e.text, numbers);
    }
    Value object = TOVIK_TRY(eval(target, scope));
    switch (object.kind()) {
        case Kind::Null:
            return fail(fmt::format("Methode '{}' auf null", e.text));
        case Kind::Str:
            return string_method(object, e.text, e.args, scope);
        case Kind::Array:
            return array_method(object, e.text, e.args, scope);
        case Kind::Regex:
            return regex_method(object, e.text, e.args, scope);
        default:
            if (e.text == "toString") return Value::string(object.to_js_string());
            return fail(
                fmt::format("Methode '{}' auf {} nicht unterstützt", e.text, object.debug()));
    }
}

std::expected<Value, EvalError> index(const Expr& e, const Scope& scope) {
    Value object = TOVIK_TRY(eval(*e.first, scope));
    const double i = TOVIK_TRY(eval(*e.second, scope)).to_number();
    if (object.kind() == Kind::Array) return index_get(object.as_array(), i);
    if (object.kind() == Kind::Str) {
        if (!(i >= 0) || i != std::trunc(i)) return Value();
        const std::u16string units = text::to_utf16(object.as_str());
        if (i >= static_cast<double>(units.size())) return Value();
        return Value::string(
            text::from_utf16(std::u16string_view(&units[static_cast<std::size_t>(i)], 1)));
    }
    return fail(fmt::format("Indexzugriff auf {} nicht unterstützt", object.debug()));
}

}  // namespace

std::string EvalError::display() const { return "Auswertungsfehler: " + message; }

std::optional<Value> BindScope::lookup(std::string_view name) const {
    if (name == parameter_) return argument_;
    return outer_.lookup(name);
}

std::expected<Value, EvalError> eval(const Expr& e, const Scope& scope) {
    switch (e.kind) {
        case ExprKind::Null:
            return Value();
        case ExprKind::Bool:
            return Value::boolean(e.boolean);
        case ExprKind::Int:
            return Value::integer(e.integer);
        case ExprKind::Real:
            return Value::real(e.real);
        case ExprKind::Str:
            return Value::string(e.text);
        case ExprKind::Regex: {
            auto compiled = regex::compile(e.text, e.flags);
            if (!compiled)
                return fail(
                    fmt::format("ungültiges Regex /{}/{}: {}", e.text, e.flags, compiled.error()));
            return std::move(*compiled);
        }
        case ExprKind::Ident: {
            auto found = scope.lookup(e.text);
            if (!found) return fail(fmt::format("unbekannter Bezeichner '{}'", e.text));
            return std::move(*found);
        }
        case ExprKind::Unary: {
            Value operand = TOVIK_TRY(eval(*e.first, scope));
            if (e.unary_op == ast::UnaryOp::Not) return Value::boolean(!operand.truthy());
            if (operand.kind() == Kind::Int) {
                if (operand.as_int() == INT64_MIN) return Value::real(9223372036854775808.0);
                return Value::integer(-operand.as_int());
            }
            return Value::real(-operand.to_number());
        }
        case ExprKind::Binary:
            return binary(e, scope);
        case ExprKind::Cond: {
            const Value condition = TOVIK_TRY(eval(*e.first, scope));
            return eval(condition.truthy() ? *e.second : *e.third, scope);
        }
        case ExprKind::Member:
            return member(e, scope);
        case ExprKind::Call:
            return call(e, scope);
        case ExprKind::Index:
            return index(e, scope);
        case ExprKind::Arrow:
            return fail(
                "Arrow-Funktion ist nur als Methodenargument (filter, findIndex, …) erlaubt");
    }
    return Value();
}

Value compare(const Value& left, const Value& right, Ordering test) {
    int order;
    if (left.kind() == Kind::Str && right.kind() == Kind::Str) {
        // UTF-8 byte order is code point order.
        const int c = left.as_str().compare(right.as_str());
        order = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else {
        const double a = left.to_number();
        const double b = right.to_number();
        if (std::isnan(a) || std::isnan(b)) return Value::boolean(false);
        order = a < b ? -1 : a > b ? 1 : 0;
    }
    switch (test) {
        case Ordering::Less:
            return Value::boolean(order < 0);
        case Ordering::NotGreater:
            return Value::boolean(order <= 0);
        case Ordering::Greater:
            return Value::boolean(order > 0);
        case Ordering::NotLess:
            return Value::boolean(order >= 0);
    }
    return Value::boolean(false);
}

Value index_get(std::span<const Value> elements, double i) {
    if (!(i >= 0) || i != std::trunc(i) || i >= static_cast<double>(elements.size()))
        return Value();
    return elements[static_cast<std::size_t>(i)];
}

}  // namespace zandor_expr::eval
