#pragma once

// Static tests over a syntax tree, made before anything is evaluated: whether a
// predicate may be treated as a plain boolean test of one item. All answers are
// conservative: "true" from boolish and nodeish, and "false" from uses_focus,
// are guaranteed; the other answers only mean "not known".

#include <cstdint>
#include <optional>
#include <vector>

#include <schematron_xpath/ast.hpp>
#include <schematron_xpath/value.hpp>

namespace schematron_xpath {
struct EvalContext;
}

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

// Whether the expression, as a predicate on a node, can never raise an error:
// paths of axis steps whose predicates cannot fail, not(), exists(), empty(),
// boolean(), true() and false() of such, "and" and "or" of such, and a path
// compared with a string literal. False means "not known".
bool cannot_fail(const ast::Expr& expr);

// ---------------------------------------------------------------------------
// Rule-context match patterns: a context such as `cac:InvoiceLine[cbc:ID]` or
// `/a//b | @c`, tested from a node upward through its parents.

enum class StepLink : std::uint8_t {
    Child,      // a non-attribute node passing the test; continue at its parent
    Attribute,  // an attribute passing the test; continue at its owner element
    Gap,        // any number of ancestor levels (from // or a descendant step)
};

struct StepC {
    StepLink link = StepLink::Child;
    ast::NodeTest node_test{ast::NodeTest::Any{}};  // unused for Gap
    std::vector<ast::Expr> predicates;
    // No predicate can fail on a node (cannot_fail): a name test further out
    // may then be tried before them.
    bool infallible = false;
};

struct Branch {
    std::vector<StepC> steps;  // outermost first, as written
    bool absolute = false;     // must end at the main document node
};

// What a node must be to possibly match a branch: an element or an attribute
// with the name id, the main document node, or anything.
struct AnchorKey {
    enum class Kind : std::uint8_t { Element, Attribute, Root, Any };
    Kind kind = Kind::Any;
    std::uint32_t name_id = 0;
    friend bool operator==(const AnchorKey&, const AnchorKey&) = default;
};

struct AnchoredPattern {
    std::vector<Branch> branches;
    value::NamespaceBindings namespaces;

    // Whether the node (of the context's document) matches some branch; a
    // predicate's error ends the match with it.
    value::Result<bool> matches(const EvalContext& context, value::NodeId node) const;
    value::Result<bool> chain_matches(bool absolute, const std::vector<StepC>& steps,
                                      std::size_t count, const EvalContext& context,
                                      value::NodeId node) const;
    value::Result<bool> preds_hold(const EvalContext& context, value::NodeId node,
                                   const std::vector<ast::Expr>& predicates) const;
    // False only when no branch can match the node, nor any node of the same
    // kind, name and prefix: each branch's last node test fails there, or one
    // of its leading predicates that read only the name (ast::Memo::ByName)
    // is false. Errors count as "may match"; matches() reports them.
    bool may_match_by_name(const EvalContext& context, value::NodeId node) const;
    // One key per branch, in branch order.
    std::vector<AnchorKey> anchor_keys() const;
    // The element names the parent of a matching node must have, read from
    // each branch's last two steps (a last step whose predicates cannot
    // fail, then a child step with a name); none when some branch leaves
    // the parent open. A node whose parent has none of these names matches
    // no branch, and matches() would rule it out evaluating nothing.
    std::optional<std::vector<std::uint32_t>> parent_names() const;
};

// The branches of an expression; none when it cannot be anchored.
std::optional<AnchoredPattern> invert(const ast::Expr& expr,
                                      const value::NamespaceBindings& namespaces);
// Appends the expression's branches; false when it cannot be anchored.
bool collect_branches(const ast::Expr& expr, std::vector<Branch>& branches);

}  // namespace schematron_xpath::pattern
