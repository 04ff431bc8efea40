#include <schematron_xpath/parser.hpp>
#include <schematron_xpath/pattern.hpp>

#include <algorithm>
#include <array>

namespace schematron_xpath::pattern {
namespace {

using ast::Expr;

bool in_fn_namespace(const ast::ExpandedName& name) {
    return !name.ns || *name.ns == parser::FN_NAMESPACE;
}

bool any_uses_focus(const std::vector<Expr>& list) {
    return std::any_of(list.begin(), list.end(), [](const Expr& e) { return uses_focus(e); });
}

bool bindings_use_focus(const std::vector<ast::Binding>& bindings) {
    return std::any_of(bindings.begin(), bindings.end(),
                       [](const ast::Binding& b) { return uses_focus(*b.expr); });
}

struct FocusVisitor {
    bool operator()(const Expr::Literal&) const { return false; }
    bool operator()(const Expr::VarRef&) const { return false; }
    bool operator()(const Expr::ContextItem&) const { return false; }
    bool operator()(const Expr::Root&) const { return false; }
    bool operator()(const Expr::Sequence& e) const { return any_uses_focus(e.items); }
    bool operator()(const Expr::Or& e) const { return any_uses_focus(e.operands); }
    bool operator()(const Expr::And& e) const { return any_uses_focus(e.operands); }
    bool operator()(const Expr::Union& e) const { return any_uses_focus(e.operands); }
    bool operator()(const Expr::For& e) const {
        return bindings_use_focus(e.bindings) || uses_focus(*e.ret);
    }
    bool operator()(const Expr::Quantified& e) const {
        return bindings_use_focus(e.bindings) || uses_focus(*e.satisfies);
    }
    bool operator()(const Expr::If& e) const {
        return uses_focus(*e.cond) || uses_focus(*e.then_branch) || uses_focus(*e.else_branch);
    }
    template <class Binary>
    requires requires(Binary b) {
        b.left;
        b.right;
    }
    bool operator()(const Binary& e) const { return uses_focus(*e.left) || uses_focus(*e.right); }
    bool operator()(const Expr::Range& e) const {
        return uses_focus(*e.lower) || uses_focus(*e.upper);
    }
    bool operator()(const Expr::InstanceOf& e) const { return uses_focus(*e.operand); }
    bool operator()(const Expr::Treat& e) const { return uses_focus(*e.operand); }
    bool operator()(const Expr::Castable& e) const { return uses_focus(*e.operand); }
    bool operator()(const Expr::Cast& e) const { return uses_focus(*e.operand); }
    bool operator()(const Expr::Neg& e) const { return uses_focus(*e.operand); }
    bool operator()(const Expr::Filter& e) const {
        return uses_focus(*e.base) || any_uses_focus(e.predicates);
    }
    bool operator()(const Expr::Path& e) const {
        if (e.start && uses_focus(**e.start)) return true;
        for (const ast::Step& step : e.steps) {
            if (const auto* axis = std::get_if<ast::Step::Axis>(&step.step)) {
                if (any_uses_focus(axis->predicates)) return true;
            } else {
                const auto& filter = std::get<ast::Step::Filter>(step.step);
                if (uses_focus(*filter.primary) || any_uses_focus(filter.predicates)) return true;
            }
        }
        return false;
    }
    bool operator()(const Expr::Call& e) const {
        if (!e.args.empty()) return any_uses_focus(e.args);
        return in_fn_namespace(e.name) && (e.name.local == "position" || e.name.local == "last");
    }
};

constexpr std::array<std::string_view, 13> BOOLEAN_FUNCTIONS = {
    "not",     "true",    "false",    "lang",      "empty",       "exists",        "nilled",
    "boolean", "matches", "contains", "ends-with", "starts-with", "doc-available",
};

}  // namespace

bool uses_focus(const ast::Expr& expr) { return std::visit(FocusVisitor{}, expr.node); }

bool boolish(const ast::Expr& expr, bool node_context) {
    const Expr* e = &expr;
    while (const auto* branch = std::get_if<Expr::If>(&e->node)) {
        if (!boolish(*branch->then_branch, node_context)) return false;
        e = &*branch->else_branch;
    }
    if (std::holds_alternative<Expr::GeneralComp>(e->node) ||
        std::holds_alternative<Expr::ValueComp>(e->node) ||
        std::holds_alternative<Expr::NodeComp>(e->node) ||
        std::holds_alternative<Expr::And>(e->node) || std::holds_alternative<Expr::Or>(e->node) ||
        std::holds_alternative<Expr::Quantified>(e->node) ||
        std::holds_alternative<Expr::InstanceOf>(e->node) ||
        std::holds_alternative<Expr::Castable>(e->node)) {
        return true;
    }
    if (const auto* literal = std::get_if<Expr::Literal>(&e->node)) {
        auto kind = literal->value.kind();
        return kind == value::AtomicKind::Boolean || kind == value::AtomicKind::String;
    }
    if (const auto* call = std::get_if<Expr::Call>(&e->node)) {
        if (in_fn_namespace(call->name) &&
            std::find(BOOLEAN_FUNCTIONS.begin(), BOOLEAN_FUNCTIONS.end(), call->name.local) !=
                BOOLEAN_FUNCTIONS.end()) {
            return true;
        }
    }
    return nodeish(*e, node_context);
}

bool nodeish(const ast::Expr& expr, bool node_context) {
    if (std::holds_alternative<Expr::ContextItem>(expr.node)) return node_context;
    if (std::holds_alternative<Expr::Root>(expr.node)) return true;
    if (const auto* u = std::get_if<Expr::Union>(&expr.node)) {
        return std::all_of(u->operands.begin(), u->operands.end(),
                           [&](const Expr& op) { return nodeish(op, node_context); });
    }
    if (const auto* i = std::get_if<Expr::Intersect>(&expr.node)) {
        return nodeish(*i->left, node_context) && nodeish(*i->right, node_context);
    }
    if (const auto* x = std::get_if<Expr::Except>(&expr.node)) {
        return nodeish(*x->left, node_context) && nodeish(*x->right, node_context);
    }
    if (const auto* path = std::get_if<Expr::Path>(&expr.node)) {
        if (path->start && !nodeish(**path->start, node_context)) return false;
        return std::all_of(path->steps.begin(), path->steps.end(), [](const ast::Step& s) {
            return std::holds_alternative<ast::Step::Axis>(s.step);
        });
    }
    if (const auto* filter = std::get_if<Expr::Filter>(&expr.node)) {
        return nodeish(*filter->base, node_context);
    }
    if (const auto* call = std::get_if<Expr::Call>(&expr.node)) {
        return in_fn_namespace(call->name) &&
               (call->name.local == "id" || call->name.local == "key" ||
                call->name.local == "root");
    }
    return false;
}

}  // namespace schematron_xpath::pattern
