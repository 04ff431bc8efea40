#pragma once

// Static tests over a syntax tree, made before anything is evaluated: whether a
// predicate may be treated as a plain boolean test of one item. All answers are
// conservative: "true" from boolish and nodeish, and "false" from uses_focus,
// are guaranteed; the other answers only mean "not known".

#include <schematron_xpath/ast.hpp>

namespace schematron_xpath::pattern {

// Whether the expression may depend on the context position or size: whether it
// calls fn:position() or fn:last() anywhere, nested predicates included.
bool uses_focus(const ast::Expr& expr);

// Whether the expression can never yield a number, so that its effective
// boolean value is its truth value as a predicate. `node_context`: the caller
// knows the context item to be a node.
bool boolish(const ast::Expr& expr, bool node_context);

// Whether the expression yields only nodes.
bool nodeish(const ast::Expr& expr, bool node_context);

}  // namespace schematron_xpath::pattern
