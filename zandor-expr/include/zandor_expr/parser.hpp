#pragma once

#include <expected>
#include <string_view>

#include <zandor_expr/ast.hpp>
#include <zandor_expr/lexer.hpp>

namespace zandor_expr::parser {

// Tokenizes and parses one whole expression.
std::expected<ast::Expr, SyntaxError> parse(std::string_view text);

}  // namespace zandor_expr::parser

namespace zandor_expr {
using parser::parse;
}
