#include <schematron_xpath/context.hpp>
#include <schematron_xpath/eval.hpp>
#include <schematron_xpath/parser.hpp>
#include <schematron_xpath/pattern.hpp>

#include <tovik_common/expected.hpp>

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

namespace {

// Deeper expressions are "not known", so that no evaluation of one could
// reach the nesting limit.
constexpr int CANNOT_FAIL_DEPTH = 16;

bool cannot_fail_at(const Expr& expr, int depth);

bool infallible_path(const Expr& expr, int depth) {
    const auto* path = std::get_if<Expr::Path>(&expr.node);
    if (!path || path->steps.empty()) return false;
    if (path->start && !std::holds_alternative<Expr::Root>((*path->start)->node)) return false;
    return std::all_of(path->steps.begin(), path->steps.end(), [&](const ast::Step& step) {
        const auto* axis = std::get_if<ast::Step::Axis>(&step.step);
        return axis && std::all_of(axis->predicates.begin(), axis->predicates.end(),
                                   [&](const Expr& p) { return cannot_fail_at(p, depth + 1); });
    });
}

bool cannot_fail_at(const Expr& expr, int depth) {
    if (depth > CANNOT_FAIL_DEPTH) return false;
    if (std::holds_alternative<Expr::Path>(expr.node)) return infallible_path(expr, depth);
    auto all = [&](const std::vector<Expr>& list) {
        return std::all_of(list.begin(), list.end(),
                           [&](const Expr& e) { return cannot_fail_at(e, depth + 1); });
    };
    if (const auto* e = std::get_if<Expr::And>(&expr.node)) return all(e->operands);
    if (const auto* e = std::get_if<Expr::Or>(&expr.node)) return all(e->operands);
    if (const auto* call = std::get_if<Expr::Call>(&expr.node)) {
        if (!in_fn_namespace(call->name)) return false;
        const std::string_view name = call->name.local;
        if (call->args.empty()) return name == "true" || name == "false";
        return call->args.size() == 1 &&
               (name == "not" || name == "exists" || name == "empty" || name == "boolean") &&
               cannot_fail_at(call->args[0], depth + 1);
    }
    // Untyped values against a string compare as texts, which cannot fail.
    if (const auto* comp = std::get_if<Expr::GeneralComp>(&expr.node)) {
        auto string_literal = [](const Expr& e) {
            const auto* literal = std::get_if<Expr::Literal>(&e.node);
            return literal && literal->value.kind() == value::AtomicKind::String;
        };
        return (infallible_path(*comp->left, depth + 1) && string_literal(*comp->right)) ||
               (string_literal(*comp->left) && infallible_path(*comp->right, depth + 1));
    }
    return false;
}

}  // namespace

bool cannot_fail(const ast::Expr& expr) { return cannot_fail_at(expr, 0); }

}  // namespace schematron_xpath::pattern

// ---------------------------------------------------------------------------
// Anchored patterns

namespace schematron_xpath::pattern {
namespace {

bool translate_steps(const std::vector<ast::Step>& steps, std::vector<StepC>& out) {
    for (const ast::Step& step : steps) {
        const auto* axis = std::get_if<ast::Step::Axis>(&step.step);
        if (!axis) return false;
        for (const Expr& p : axis->predicates) {
            if (uses_focus(p) || !boolish(p, true)) return false;
        }
        const bool infallible =
            std::all_of(axis->predicates.begin(), axis->predicates.end(), cannot_fail);
        switch (axis->axis) {
            case ast::Axis::Child:
                out.push_back({StepLink::Child, axis->test, axis->predicates, infallible});
                break;
            case ast::Axis::Descendant:
                out.push_back({StepLink::Gap, ast::NodeTest{ast::NodeTest::Any{}}, {}});
                out.push_back({StepLink::Child, axis->test, axis->predicates, infallible});
                break;
            case ast::Axis::Attribute:
                out.push_back({StepLink::Attribute, axis->test, axis->predicates, infallible});
                break;
            case ast::Axis::DescendantOrSelf: {
                const auto* kind = std::get_if<ast::NodeTest::Kind>(&axis->test.test);
                if (!kind || !std::holds_alternative<ast::KindTest::AnyNode>(kind->test.kind) ||
                    !axis->predicates.empty()) {
                    return false;
                }
                out.push_back({StepLink::Gap, ast::NodeTest{ast::NodeTest::Any{}}, {}});
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

std::optional<std::uint32_t> named_id(const ast::NodeTest& test, bool attribute) {
    if (const auto* exact = std::get_if<ast::NodeTest::Name>(&test.test)) return exact->name_id;
    if (const auto* kind = std::get_if<ast::NodeTest::Kind>(&test.test)) {
        if (attribute) {
            if (const auto* a = std::get_if<ast::KindTest::Attribute>(&kind->test.kind);
                a && a->name && a->name->local != "*") {
                return a->name->name_id;
            }
        } else if (const auto* e = std::get_if<ast::KindTest::Element>(&kind->test.kind);
                   e && e->name && e->name->local != "*") {
            return e->name->name_id;
        }
    }
    return std::nullopt;
}

}  // namespace

bool collect_branches(const ast::Expr& expr, std::vector<Branch>& branches) {
    if (const auto* u = std::get_if<Expr::Union>(&expr.node)) {
        for (const Expr& member : u->operands) {
            if (!collect_branches(member, branches)) return false;
        }
        return true;
    }
    if (std::holds_alternative<Expr::Root>(expr.node)) {
        branches.push_back(Branch{{}, true});
        return true;
    }
    const auto* path = std::get_if<Expr::Path>(&expr.node);
    if (!path) return false;
    bool absolute = false;
    if (path->start) {
        if (!std::holds_alternative<Expr::Root>((*path->start)->node)) return false;
        absolute = true;
    }
    if (path->steps.empty()) return false;
    Branch branch{{}, absolute};
    if (!translate_steps(path->steps, branch.steps)) return false;
    if (branch.steps.back().link == StepLink::Gap) return false;
    branches.push_back(std::move(branch));
    return true;
}

std::optional<AnchoredPattern> invert(const ast::Expr& expr,
                                      const value::NamespaceBindings& namespaces) {
    std::vector<Branch> branches;
    if (!collect_branches(expr, branches)) return std::nullopt;
    return AnchoredPattern{std::move(branches), namespaces};
}

value::Result<bool> AnchoredPattern::matches(const EvalContext& context, value::NodeId node) const {
    for (const Branch& branch : branches) {
        bool hit = TOVIK_TRY(
            chain_matches(branch.absolute, branch.steps, branch.steps.size(), context, node));
        if (hit) return true;
    }
    return false;
}

namespace {

// Whether the node passes the kind and name test of a child or attribute step.
bool link_test_holds(const schematron_xml::Document& doc, value::NodeId e, const StepC& step) {
    // An element name, the common test, read here from the per-node name
    // table, which has no name for the other kinds (so not the document node
    // nor an attribute).
    if (step.link == StepLink::Child) {
        const auto* exact = std::get_if<ast::NodeTest::Name>(&step.node_test.test);
        if (exact && exact->name_id != schematron_xml::intern::NO_NAME)
            return doc.element_names()[e] == exact->name_id;
    }
    const schematron_xml::NodeData& data = doc.node(e);
    if (step.link == StepLink::Attribute) {
        return data.kind == schematron_xml::NodeKind::Attribute &&
               eval::node_test_matches(doc, e, step.node_test, ast::Axis::Attribute);
    }
    return e != 0 && data.kind != schematron_xml::NodeKind::Attribute &&
           eval::node_test_matches(doc, e, step.node_test, ast::Axis::Child);
}

// False when the chain's name and kind tests alone already rule the node out,
// going outward only past steps whose predicates cannot fail, so that leaving
// those predicates unevaluated changes neither the answer nor the errors.
bool names_may_match(const schematron_xml::Document& doc, bool absolute,
                     const std::vector<StepC>& steps, std::size_t count, value::NodeId node) {
    value::NodeId e = node;
    for (std::size_t k = count; k-- > 0;) {
        const StepC& step = steps[k];
        const schematron_xml::NodeData& data = doc.node(e);
        if (step.link == StepLink::Gap) return true;
        if (!link_test_holds(doc, e, step)) return false;
        if (!step.infallible) return true;
        if (!data.parent) return false;
        e = *data.parent;
    }
    return !absolute || e == 0;
}

}  // namespace

value::Result<bool> AnchoredPattern::chain_matches(bool absolute, const std::vector<StepC>& steps,
                                                   std::size_t count, const EvalContext& context,
                                                   value::NodeId node) const {
    const schematron_xml::Document& doc = context.document.get();
    if (!names_may_match(doc, absolute, steps, count, node)) return false;
    value::NodeId e = node;
    for (std::size_t k = count; k-- > 0;) {
        const StepC& step = steps[k];
        const schematron_xml::NodeData& data = doc.node(e);
        switch (step.link) {
            case StepLink::Child:
                if (!link_test_holds(doc, e, step)) return false;
                if (!step.predicates.empty() && !TOVIK_TRY(preds_hold(context, e, step.predicates)))
                    return false;
                if (!data.parent) return false;
                e = *data.parent;
                break;
            case StepLink::Attribute:
                if (!link_test_holds(doc, e, step)) return false;
                if (!step.predicates.empty() && !TOVIK_TRY(preds_hold(context, e, step.predicates)))
                    return false;
                e = *data.parent;
                break;
            case StepLink::Gap:
                for (std::optional<value::NodeId> at = e; at; at = doc.node(*at).parent) {
                    if (TOVIK_TRY(chain_matches(absolute, steps, k, context, *at))) return true;
                }
                return false;
        }
    }
    return !absolute || e == 0;
}

value::Result<bool> AnchoredPattern::preds_hold(const EvalContext& context, value::NodeId node,
                                                const std::vector<ast::Expr>& predicates) const {
    if (predicates.empty()) return true;
    eval::Ev ev(context, namespaces);
    eval::Focus focus{value::XItem::node(node), 1, 1};
    for (const Expr& p : predicates) {
        if (!TOVIK_TRY(ev.eval_ebv(p, focus))) return false;
    }
    return true;
}

namespace {

// The value of a predicate when it is known from the node's name alone: a
// name-only predicate, or a conjunction whose operands are all name-only; a
// false leading operand decides it too, as `and` stops there.
std::optional<bool> by_name_alone(eval::Ev& ev, const eval::Focus& focus, const Expr& p) {
    if (p.memo == ast::Memo::ByName) {
        auto r = ev.eval_ebv(p, focus);
        if (!r) return std::nullopt;
        return *r;
    }
    const auto* conjunction = std::get_if<Expr::And>(&p.node);
    if (!conjunction) return std::nullopt;
    for (const Expr& op : conjunction->operands) {
        if (op.memo != ast::Memo::ByName) return std::nullopt;
        auto r = ev.eval_ebv(op, focus);
        if (!r) return std::nullopt;
        if (!*r) return false;
    }
    return true;
}

}  // namespace

bool AnchoredPattern::may_match_by_name(const EvalContext& context, value::NodeId node) const {
    const schematron_xml::Document& doc = context.document.get();
    const schematron_xml::NodeData& data = doc.node(node);
    eval::Ev ev(context, namespaces);
    const eval::Focus focus{value::XItem::node(node), 1, 1};
    for (const Branch& branch : branches) {
        if (branch.steps.empty()) return true;
        const StepC& last = branch.steps.back();
        const bool attribute = last.link == StepLink::Attribute;
        if (node == 0 || (data.kind == schematron_xml::NodeKind::Attribute) != attribute ||
            !eval::node_test_matches(doc, node, last.node_test,
                                     attribute ? ast::Axis::Attribute : ast::Axis::Child)) {
            continue;
        }
        bool excluded = false;
        for (const Expr& p : last.predicates) {
            const std::optional<bool> known = by_name_alone(ev, focus, p);
            if (!known) break;
            if (!*known) {
                excluded = true;
                break;
            }
        }
        if (!excluded) return true;
    }
    return false;
}

std::optional<std::vector<std::uint32_t>> AnchoredPattern::parent_names() const {
    std::vector<std::uint32_t> names;
    for (const Branch& branch : branches) {
        const std::size_t n = branch.steps.size();
        if (n < 2 || !branch.steps[n - 1].infallible) return std::nullopt;
        const StepC& parent = branch.steps[n - 2];
        const auto* exact = std::get_if<ast::NodeTest::Name>(&parent.node_test.test);
        if (parent.link != StepLink::Child || !exact ||
            exact->name_id == schematron_xml::intern::NO_NAME) {
            return std::nullopt;
        }
        if (std::find(names.begin(), names.end(), exact->name_id) == names.end())
            names.push_back(exact->name_id);
    }
    if (names.empty()) return std::nullopt;
    return names;
}

std::vector<AnchorKey> AnchoredPattern::anchor_keys() const {
    std::vector<AnchorKey> keys;
    keys.reserve(branches.size());
    for (const Branch& branch : branches) {
        if (branch.steps.empty()) {
            keys.push_back({AnchorKey::Kind::Root, 0});
            continue;
        }
        const StepC& last = branch.steps.back();
        const bool attribute = last.link == StepLink::Attribute;
        if (auto id = named_id(last.node_test, attribute)) {
            keys.push_back(
                {attribute ? AnchorKey::Kind::Attribute : AnchorKey::Kind::Element, *id});
        } else {
            keys.push_back({AnchorKey::Kind::Any, 0});
        }
    }
    return keys;
}

}  // namespace schematron_xpath::pattern
