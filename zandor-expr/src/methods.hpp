#pragma once

// The built-in methods of texts, arrays and regular expressions and the Math
// functions. The methods get their arguments unevaluated with the caller's
// scope, so that they evaluate only what they read and can bind arrow
// parameters.

#include <expected>
#include <span>
#include <string_view>

#include <zandor_expr/eval.hpp>

namespace zandor_expr::eval {

using Args = std::span<const ast::Expr>;

std::expected<Value, EvalError> string_method(const Value& receiver, std::string_view name,
                                              Args args, const Scope& scope);
std::expected<Value, EvalError> array_method(const Value& receiver, std::string_view name,
                                             Args args, const Scope& scope);
std::expected<Value, EvalError> regex_method(const Value& receiver, std::string_view name,
                                             Args args, const Scope& scope);
std::expected<Value, EvalError> math_call(std::string_view name, std::span<const double> args);

}  // namespace zandor_expr::eval
