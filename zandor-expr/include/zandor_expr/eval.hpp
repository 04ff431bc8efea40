#pragma once

// Evaluation of a rule-test expression against a scope of names.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <zandor_expr/ast.hpp>
#include <zandor_expr/value.hpp>

namespace zandor_expr::eval {

struct EvalError {
    std::string message;
    // "Auswertungsfehler: {}"
    std::string display() const;
    bool operator==(const EvalError&) const = default;
};

// Resolves identifiers: a value, or nothing for a name it does not know.
class Scope {
  public:
    virtual ~Scope() = default;
    virtual std::optional<Value> lookup(std::string_view name) const = 0;
};

// The scope of one arrow-function call: the parameter hides names of the
// enclosing scope.
class BindScope final : public Scope {
  public:
    BindScope(const Scope& outer, std::string_view parameter, const Value& argument)
        : outer_(outer), parameter_(parameter), argument_(argument) {}
    std::optional<Value> lookup(std::string_view name) const override;

  private:
    const Scope& outer_;
    std::string_view parameter_;
    const Value& argument_;
};

// A scope that knows no names.
class EmptyScope final : public Scope {
  public:
    std::optional<Value> lookup(std::string_view) const override { return std::nullopt; }
};

enum class Ordering { Less, NotGreater, Greater, NotLess };

std::expected<Value, EvalError> eval(const ast::Expr& expr, const Scope& scope);
Value compare(const Value& left, const Value& right, Ordering test);
Value index_get(std::span<const Value> elements, double index);

}  // namespace zandor_expr::eval

namespace zandor_expr {
using eval::EvalError;
using eval::Scope;
}  // namespace zandor_expr
