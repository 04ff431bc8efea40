// Effective boolean values and existence tests that stop at the first witness.

#include <schematron_xpath/eval.hpp>

#include <schematron_xpath/pattern.hpp>
#include <tovik_common/expected.hpp>

#include <tovik_common/fatal.hpp>

#include "../functions/dispatch.hpp"
#include "axes.hpp"

namespace schematron_xpath::eval {

using ast::Expr;
using value::XItem;

namespace {

bool plain_predicates(const std::vector<Expr>& predicates, bool node_context) {
    for (const Expr& p : predicates) {
        if (!plain_predicate(p, node_context)) return false;
    }
    return true;
}

bool leading_expr_step(const Expr::Path& path) {
    return !path.start && !path.steps.empty() &&
           std::holds_alternative<ast::Step::Filter>(path.steps[0].step);
}

// A path searched depth first: axis steps only, every step after the first on
// the child, attribute or self axis, predicates plain booleans.
// A relative path may begin with an expression step ("1/a", "$v/x"), which
// then serves as the start.
bool streamable(const Expr::Path& path) {
    if (path.steps.empty()) return false;
    const std::size_t first = leading_expr_step(path) ? 1 : 0;
    if (first == path.steps.size()) return false;
    for (std::size_t i = first; i < path.steps.size(); ++i) {
        const auto* step = std::get_if<ast::Step::Axis>(&path.steps[i].step);
        if (!step) return false;
        if (i > first && step->axis != ast::Axis::Child && step->axis != ast::Axis::Attribute &&
            step->axis != ast::Axis::Self) {
            return false;
        }
        if (!plain_predicates(step->predicates, true)) return false;
    }
    return true;
}

bool streamable_expr(const Expr& expr, const Expr::Path& path) {
    if (expr.facts & ast::fact::KNOWN) return expr.facts & ast::fact::STREAMABLE;
    return streamable(path);
}

bool is_any_descendant_or_self(const ast::Step::Axis& step) {
    if (step.axis != ast::Axis::DescendantOrSelf || !step.predicates.empty()) return false;
    const auto* kind = std::get_if<ast::NodeTest::Kind>(&step.test.test);
    return kind && std::holds_alternative<ast::KindTest::AnyNode>(kind->test.kind);
}

}  // namespace

bool plain_predicate(const Expr& predicate, bool node_context) {
    if (predicate.facts & ast::fact::KNOWN) {
        return predicate.facts & (node_context ? ast::fact::PLAIN_NODE : ast::fact::PLAIN_ATOMIC);
    }
    return !pattern::uses_focus(predicate) && pattern::boolish(predicate, node_context);
}

std::uint8_t static_facts(const Expr& expr) {
    std::uint8_t facts = ast::fact::KNOWN;
    if (const auto* p = std::get_if<Expr::Path>(&expr.node); p && streamable(*p)) {
        facts |= ast::fact::STREAMABLE;
    }
    if (!pattern::uses_focus(expr)) {
        if (pattern::boolish(expr, true)) facts |= ast::fact::PLAIN_NODE;
        if (pattern::boolish(expr, false)) facts |= ast::fact::PLAIN_ATOMIC;
    }
    return facts;
}

Result<bool> Ev::eval_ebv(const Expr& expr, const Focus& focus) {
    // nested() written out: its lambda was a call level of its own.
    if (depth + 1 > MAX_DEPTH) return std::unexpected(depth_error());
    if (budget && !budget->take_step()) return std::unexpected(budget_error(*budget));
    ++depth;
    // Most expressions keep no value: straight to their evaluation.
    Result<bool> result =
        expr.memo == ast::Memo::None ? ebv_node(expr, focus) : eval_ebv_inner(expr, focus);
    --depth;
    return result;
}

Result<bool> Ev::eval_ebv_inner(const Expr& expr, const Focus& focus) {
    if (expr.memo == ast::Memo::ByNode) {
        if (!memo || !focus.item || !focus.item->is_node() || !memo->kept(expr.memo_id)) {
            return ebv_node(expr, focus);
        }
        const NodeId node = focus.item->node_id();
        if (auto known = memo->node_answer(expr.memo_id, node)) return *known;
        Result<bool> r = ebv_node(expr, focus);
        if (r) memo->keep_node_answer(expr.memo_id, node, *r);
        return r;
    }
    if (expr.memo != ast::Memo::None && memo) {
        if (auto key = memo->key(expr, focus.item)) {
            auto& booleans = memo->booleans();
            if (auto it = booleans.find(*key); it != booleans.end()) return it->second;
            Result<bool> r = ebv_node(expr, focus);
            booleans.emplace(*key, r);
            return r;
        }
    }
    return ebv_node(expr, focus);
}

Result<bool> Ev::ebv_node(const Expr& expr, const Focus& focus) {
    if (const auto* q = std::get_if<Expr::Quantified>(&expr.node)) {
        return eval_quantified(q->bindings, 0, *q->satisfies, focus, q->every);
    }
    if (const auto* e = std::get_if<Expr::If>(&expr.node)) {
        bool c = TOVIK_TRY(eval_ebv(*e->cond, focus));
        return eval_ebv(c ? *e->then_branch : *e->else_branch, focus);
    }
    if (const auto* e = std::get_if<Expr::Or>(&expr.node)) {
        for (const Expr& op : e->operands) {
            if (TOVIK_TRY(eval_ebv(op, focus))) return true;
        }
        return false;
    }
    if (const auto* e = std::get_if<Expr::And>(&expr.node)) {
        for (const Expr& op : e->operands) {
            if (!TOVIK_TRY(eval_ebv(op, focus))) return false;
        }
        return true;
    }
    if (const auto* p = std::get_if<Expr::Path>(&expr.node); p && streamable_expr(expr, *p)) {
        return path_exists(*p, focus);
    }
    // Boolean results taken as they are, without a sequence, where no kept
    // value of the expression is asked for on the way.
    if (expr.memo == ast::Memo::None || expr.memo == ast::Memo::ByNode) {
        if (const auto* c = std::get_if<Expr::Call>(&expr.node)) {
            if (auto b = functions::call_boolean(*this, *c, focus)) return std::move(*b);
        } else if (const auto* g = std::get_if<Expr::GeneralComp>(&expr.node)) {
            return general_compare_bool(*g, focus);
        }
    }
    Sequence v = TOVIK_TRY(eval_inner(expr, focus));
    return value::effective_boolean_value(v);
}

Result<bool> Ev::eval_exists(const Expr& expr, const Focus& focus) {
    if (const auto* p = std::get_if<Expr::Path>(&expr.node); p && streamable_expr(expr, *p)) {
        return path_exists(*p, focus);
    }
    if (const auto* f = std::get_if<Expr::Filter>(&expr.node);
        f && plain_predicates(f->predicates, false)) {
        Sequence base = TOVIK_TRY(eval(*f->base, focus));
        for (const XItem& item : base) {
            Focus inner{item, 1, 1};
            bool all = true;
            for (const Expr& pred : f->predicates) {
                if (!TOVIK_TRY(eval_ebv(pred, inner))) {
                    all = false;
                    break;
                }
            }
            if (all) return true;
        }
        return false;
    }
    Sequence v = TOVIK_TRY(eval_inner(expr, focus));
    return !v.empty();
}

Result<bool> Ev::path_exists(const Expr::Path& path, const Focus& focus) {
    if (path_yields_nothing(path, focus)) return false;
    if (path.index) {
        if (auto indexed = indexed_exists(path, focus)) return *indexed;
    }
    if (path.start || leading_expr_step(path)) {
        const bool step_start = !path.start;
        Sequence start = step_start ? TOVIK_TRY(eval_step(path.steps[0], focus))
                                    : TOVIK_TRY(eval(**path.start, focus));
        std::span<const ast::Step> steps(path.steps);
        if (step_start) steps = steps.subspan(1);
        for (const XItem& item : start) {
            if (TOVIK_TRY(item_path_exists(item, steps))) return true;
        }
        return false;
    }
    if (!focus.item) return std::unexpected(err("XPDY0002", "context item is undefined"));
    return item_path_exists(*focus.item, path.steps);
}

Result<bool> Ev::item_path_exists(const XItem& item, std::span<const ast::Step> steps) {
    if (steps.empty()) return true;
    const auto* step = std::get_if<ast::Step::Axis>(&steps[0].step);
    if (!step) {
        tovik_common::fatal(
            "internal error: entered unreachable code: path_streamable admits axis steps only");
    }
    if (!item.is_node()) {
        return std::unexpected(err("XPTY0019", "path step applied to an atomic value"));
    }
    if (const auto* exact = std::get_if<ast::NodeTest::Name>(&step->test.test)) {
        if (!document_has_name(document, exact->name_id)) return false;
    }
    ast::Axis axis = step->axis;
    auto rest = steps.subspan(1);
    // descendant-or-self::node()/child::x[...] searches descendant::x[...]
    // (predicates here never depend on positions).
    if (is_any_descendant_or_self(*step) && !rest.empty()) {
        const auto* next = std::get_if<ast::Step::Axis>(&rest[0].step);
        if (next && next->axis == ast::Axis::Child) {
            if (const auto* exact = std::get_if<ast::NodeTest::Name>(&next->test.test);
                exact && !document_has_name(document, exact->name_id)) {
                return false;
            }
            step = next;
            axis = ast::Axis::Descendant;
            rest = rest.subspan(1);
        }
    }
    std::optional<value::Error> error;
    bool found = false;
    walk_axis(document, item.node_id(), axis, step->test, [&](NodeId id) {
        Focus f{XItem::node(id), 1, 1};
        for (const Expr& pred : step->predicates) {
            auto r = eval_ebv(pred, f);
            if (!r) {
                error = std::move(r).error();
                return false;
            }
            if (!*r) return true;
        }
        auto r = rest.empty() ? Result<bool>(true) : item_path_exists(XItem::node(id), rest);
        if (!r) {
            error = std::move(r).error();
            return false;
        }
        if (*r) {
            found = true;
            return false;
        }
        return true;
    });
    if (error) return std::unexpected(std::move(*error));
    return found;
}

Result<bool> Ev::eval_quantified(const std::vector<ast::Binding>& bindings, std::size_t index,
                                 const Expr& satisfies, const Focus& focus, bool every) {
    if (index == bindings.size()) return eval_ebv(satisfies, focus);
    const ast::Binding& binding = bindings[index];
    Sequence items = TOVIK_TRY(eval(*binding.expr, focus));
    for (XItem& item : items) {
        locals.emplace_back(binding.name, Sequence{std::move(item)});
        auto r =
            nested([&] { return eval_quantified(bindings, index + 1, satisfies, focus, every); });
        locals.pop_back();
        if (!r) return r;
        if (every && !*r) return false;
        if (!every && *r) return true;
    }
    return every;
}

}  // namespace schematron_xpath::eval
