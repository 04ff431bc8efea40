#pragma once

// The syntax tree of one rule-test expression. Each node owns its children; a
// tree is immutable once built.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <zandor_expr/value.hpp>

namespace zandor_expr::ast {

enum class UnaryOp : std::uint8_t { Not, Neg };

enum class BinaryOp : std::uint8_t {
    And,
    Or,
    Eq,
    Ne,
    StrictEq,
    StrictNe,
    Lt,
    Le,
    Gt,
    Ge,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    BitAnd,
    BitOr,
    BitXor,
};

enum class ExprKind : std::uint8_t {
    Null,
    Bool,
    Int,
    Real,
    Str,
    Regex,
    Ident,
    Unary,
    Binary,
    Cond,
    Member,
    Call,
    Index,
    Arrow,
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    UnaryOp unary_op = UnaryOp::Not;
    BinaryOp binary_op = BinaryOp::And;
    bool boolean = false;
    std::int64_t integer = 0;
    double real = 0;
    // Str: the text; Regex: the source; Ident: the name; Member, Call: the
    // member or method name; Arrow: the parameter name.
    std::string text;
    std::string flags;  // Regex
    // Unary: operand in first. Binary: left, right. Cond: condition, if true,
    // if false. Member, Call, Index: the object in first (Index: the index in
    // second). Arrow: the body in first.
    std::unique_ptr<Expr> first, second, third;
    std::vector<Expr> args;  // Call
    // Str: the text as a value, made once when parsed (texts are immutable, so
    // every evaluation may share it). Like the whole tree, it stays on the
    // thread that parsed it.
    Value literal;
};

}  // namespace zandor_expr::ast

namespace zandor_expr {
using ast::Expr;
}
