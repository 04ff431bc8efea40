// The tree-walking evaluator of every expression kind except paths.

#include <schematron_xpath/eval.hpp>

#include <schematron_xpath/parser.hpp>
#include <tovik_common/expected.hpp>

#include <fmt/format.h>
#include <tovik_common/fatal.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "../functions/dispatch.hpp"
#include "axes.hpp"

namespace schematron_xpath::eval {

using ast::Expr;
using value::Atomic;
using value::AtomicKind;
using value::AtomicType;
using value::CompOp;
using value::Int128;
using value::XItem;

value::Error err(std::string_view code, std::string message) {
    return value::Error(code, std::move(message));
}

value::Error depth_error() { return err("XPDY0130", "expression nesting too deep"); }

value::Error budget_error(const EvalBudget& budget) {
    return err(
        "XPDY0130",
        fmt::format("the rule set exceeds the evaluation budget of one validation ({} "
                    "steps, {} MiB in one value, {} backtracking steps of regular "
                    "expressions)",
                    budget.steps(), budget.value_bytes() >> 20, EvalBudget::REGEX_BACKTRACKING));
}

Ev::Ev(const EvalContext& context, const value::NamespaceBindings& ns)
    : current(context.current ? context.current : context.item),
      document(context.document.get()),
      variables(*context.variables),
      variable_errors(*context.variable_errors),
      functions(context.functions.get()),
      keys(context.keys.get()),
      documents(context.documents),
      document_uris(context.document_uris),
      base_uri(context.base_uri),
      namespaces(ns),
      memo(context.memo && &context.memo->document() == &document ? context.memo : nullptr),
      budget(context.budget) {}

namespace {

Sequence one(XItem item) { return Sequence(std::in_place, std::move(item)); }
Sequence one_bool(bool b) { return Sequence(std::in_place, Atomic::boolean(b)); }

bool is_fractional_kind(AtomicKind k) {
    return k == AtomicKind::Decimal || k == AtomicKind::Double || k == AtomicKind::Float;
}

CompOp mirror(CompOp op) {
    switch (op) {
        case CompOp::Lt:
            return CompOp::Gt;
        case CompOp::Le:
            return CompOp::Ge;
        case CompOp::Gt:
            return CompOp::Lt;
        case CompOp::Ge:
            return CompOp::Le;
        default:
            return op;
    }
}

Result<Sequence> sorted_nodes(std::vector<NodeId> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    Sequence out;
    out.reserve(ids.size());
    for (NodeId id : ids) out.push_back(XItem::node(id));
    return out;
}

value::Error not_a_node(const XItem& item) {
    return err("XPTY0004",
               fmt::format("expected a node, found {}", item.atomic_value().type_name()));
}

}  // namespace

OneAtom::OneAtom(const Document& doc, const Sequence& items) {
    for (const XItem& item : items) {
        if (item.is_absent()) continue;
        if (count_++ > 0) continue;
        if (item.is_atomic()) {
            value_ = &item.atomic_value();
        } else {
            value_ = &node_value_.emplace(Atomic::untyped(doc.string_value_shared(item.node_id())));
        }
    }
}

Result<Sequence> Ev::eval(const Expr& expr, const Focus& focus) {
    // nested() without its lambda: the result is made in place, never moved.
    if (depth + 1 > MAX_DEPTH) return std::unexpected(depth_error());
    if (!budget) {
        ++depth;
        struct Leave {
            std::uint64_t& level;
            ~Leave() { --level; }
        } leave{depth};
        return expr.memo == ast::Memo::None ? eval_node(expr, focus) : eval_inner(expr, focus);
    }
    if (!budget->take_step()) return std::unexpected(budget_error(*budget));
    ++depth;
    // Most expressions keep no value: straight to their evaluation.
    Result<Sequence> result =
        expr.memo == ast::Memo::None ? eval_node(expr, focus) : eval_inner(expr, focus);
    --depth;
    if (result && !budget->admits(value_bytes(*result)))
        return std::unexpected(budget_error(*budget));
    return result;
}

Result<Sequence> Ev::lookup_var(const VarName& name) const {
    for (auto it = locals.rbegin(); it != locals.rend(); ++it) {
        if (it->first == name) return it->second;
    }
    if (auto it = variables.find(name); it != variables.end()) return it->second;
    if (auto it = variable_errors.find(name); it != variable_errors.end()) {
        return std::unexpected(it->second);
    }
    return std::unexpected(err("XPST0008", fmt::format("undefined variable ${}", name.local)));
}

Result<std::vector<Atomic>> Ev::eval_atomized(const Expr& expr, const Focus& focus,
                                              bool nested_level) {
    Result<Sequence> seq = nested_level ? eval(expr, focus) : eval_inner(expr, focus);
    if (!seq) return std::unexpected(std::move(seq).error());
    return value::atomize(document, *seq);
}

Result<Sequence> Ev::eval_inner(const Expr& expr, const Focus& focus) {
    if (expr.memo == ast::Memo::ByNodeValue) {
        if (!memo || !focus.item || !focus.item->is_node() || !memo->kept(expr.memo_id)) {
            return eval_node(expr, focus);
        }
        const EvalMemo::Key key{expr.memo_id, focus.item->node_id(), 0};
        auto& values = memo->node_values();
        if (auto it = values.find(key); it != values.end()) return it->second;
        Result<Sequence> r = eval_node(expr, focus);
        if (r) values.emplace(key, *r);
        return r;
    }
    if (expr.memo != ast::Memo::None && memo) {
        if (auto key = memo->key(expr, focus.item)) {
            auto& values = memo->values();
            if (auto it = values.find(*key); it != values.end()) return it->second;
            Result<Sequence> r = eval_node(expr, focus);
            values.emplace(*key, r);
            return r;
        }
    }
    return eval_node(expr, focus);
}

Result<Sequence> Ev::eval_node(const Expr& expr, const Focus& focus) {
    return std::visit(
        [&](const auto& e) -> Result<Sequence> {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, Expr::Literal>) {
                return Result<Sequence>(std::in_place, std::in_place, e.value);
            } else if constexpr (std::is_same_v<T, Expr::VarRef>) {
                return lookup_var(e.name);
            } else if constexpr (std::is_same_v<T, Expr::ContextItem>) {
                if (!focus.item)
                    return std::unexpected(err("XPDY0002", "context item is undefined"));
                return one(*focus.item);
            } else if constexpr (std::is_same_v<T, Expr::Root>) {
                if (!focus.item)
                    return std::unexpected(err("XPDY0002", "context item is undefined"));
                if (!focus.item->is_node()) {
                    return std::unexpected(err("XPTY0020", "context item is not a node"));
                }
                // The document node of the node's own document (not always the
                // main one: appended documents have document nodes of their own).
                NodeId n = focus.item->node_id();
                while (auto parent = document.node(n).parent) n = *parent;
                return one(XItem::node(n));
            } else if constexpr (std::is_same_v<T, Expr::Sequence>) {
                Sequence out;
                for (std::size_t i = 0; i < e.items.size(); ++i) {
                    auto part = i == 0 ? eval_inner(e.items[i], focus) : eval(e.items[i], focus);
                    if (!part) return part;
                    if (out.empty()) {
                        out = std::move(*part);
                    } else {
                        out.insert(out.end(), std::make_move_iterator(part->begin()),
                                   std::make_move_iterator(part->end()));
                    }
                }
                return out;
            } else if constexpr (std::is_same_v<T, Expr::For>) {
                Sequence out;
                TOVIK_TRY_VOID(eval_for(e.bindings, 0, *e.ret, focus, out));
                return out;
            } else if constexpr (std::is_same_v<T, Expr::Quantified>) {
                bool b = TOVIK_TRY(eval_quantified(e.bindings, 0, *e.satisfies, focus, e.every));
                return one_bool(b);
            } else if constexpr (std::is_same_v<T, Expr::If>) {
                bool c = TOVIK_TRY(eval_ebv_inner(*e.cond, focus));
                return eval(c ? *e.then_branch : *e.else_branch, focus);
            } else if constexpr (std::is_same_v<T, Expr::Or> || std::is_same_v<T, Expr::And>) {
                bool b = TOVIK_TRY(eval_ebv_inner(expr, focus));
                return one_bool(b);
            } else if constexpr (std::is_same_v<T, Expr::GeneralComp>) {
                return general_compare(e, focus);
            } else if constexpr (std::is_same_v<T, Expr::ValueComp>) {
                const Result<Sequence> left_items = eval_inner(*e.left, focus);
                if (!left_items) return std::unexpected(left_items.error());
                const Result<Sequence> right_items = eval(*e.right, focus);
                if (!right_items) return std::unexpected(right_items.error());
                const OneAtom left(document, *left_items);
                const OneAtom right(document, *right_items);
                if (left.count() == 0 || right.count() == 0) return Sequence{};
                if (left.count() > 1 || right.count() > 1) {
                    return std::unexpected(
                        err("XPTY0004", "value comparison requires singleton operands"));
                }
                bool b = TOVIK_TRY(value::value_compare(e.op, left.value(), right.value()));
                return one_bool(b);
            } else if constexpr (std::is_same_v<T, Expr::NodeComp>) {
                Sequence left = TOVIK_TRY(eval_inner(*e.left, focus));
                Sequence right = TOVIK_TRY(eval(*e.right, focus));
                if (left.empty() || right.empty()) return Sequence{};
                NodeId a = TOVIK_TRY(single_node(left));
                NodeId b = TOVIK_TRY(single_node(right));
                switch (e.op) {
                    case ast::NodeOp::Is:
                        return one_bool(a == b);
                    case ast::NodeOp::Precedes:
                        return one_bool(a < b);
                    case ast::NodeOp::Follows:
                        return one_bool(a > b);
                }
                return one_bool(false);
            } else if constexpr (std::is_same_v<T, Expr::Range>) {
                return range(e, focus);
            } else if constexpr (std::is_same_v<T, Expr::Arith>) {
                const Result<Sequence> left_items = eval_inner(*e.left, focus);
                if (!left_items) return std::unexpected(left_items.error());
                const Result<Sequence> right_items = eval(*e.right, focus);
                if (!right_items) return std::unexpected(right_items.error());
                const OneAtom left(document, *left_items);
                const OneAtom right(document, *right_items);
                if (left.count() == 0 || right.count() == 0) return Sequence{};
                if (left.count() > 1 || right.count() > 1) {
                    return std::unexpected(
                        err("XPTY0004", "arithmetic requires singleton operands"));
                }
                auto temporal = TOVIK_TRY(value::temporal_arith(e.op, left.value(), right.value()));
                if (temporal) return one(XItem::atomic(std::move(*temporal)));
                value::Num a = TOVIK_TRY(value::to_num(left.value()));
                value::Num b = TOVIK_TRY(value::to_num(right.value()));
                value::Num r = TOVIK_TRY(value::arith(e.op, a, b));
                return one(XItem::atomic(r.to_atomic()));
            } else if constexpr (std::is_same_v<T, Expr::Union>) {
                std::vector<NodeId> ids;
                for (std::size_t i = 0; i < e.operands.size(); ++i) {
                    auto part =
                        i == 0 ? eval_inner(e.operands[i], focus) : eval(e.operands[i], focus);
                    if (!part) return part;
                    for (const XItem& item : *part) {
                        if (!item.is_node()) return std::unexpected(not_a_node(item));
                        ids.push_back(item.node_id());
                    }
                }
                return sorted_nodes(std::move(ids));
            } else if constexpr (std::is_same_v<T, Expr::Intersect>) {
                return set_op(*e.left, *e.right, true, focus);
            } else if constexpr (std::is_same_v<T, Expr::Except>) {
                return set_op(*e.left, *e.right, false, focus);
            } else if constexpr (std::is_same_v<T, Expr::InstanceOf>) {
                return instance_of(e, focus);
            } else if constexpr (std::is_same_v<T, Expr::Treat>) {
                Sequence v = TOVIK_TRY(eval_inner(*e.operand, focus));
                if (!matches_seq_type(document, v, e.type)) {
                    return std::unexpected(err("XPDY0050", "treat as: dynamic type mismatch"));
                }
                return v;
            } else if constexpr (std::is_same_v<T, Expr::Castable>) {
                return castable(e, focus);
            } else if constexpr (std::is_same_v<T, Expr::Cast>) {
                return cast(e, focus);
            } else if constexpr (std::is_same_v<T, Expr::Neg>) {
                auto v = TOVIK_TRY(eval_atomized(*e.operand, focus, false));
                if (v.empty()) return Sequence{};
                if (v.size() > 1)
                    return std::unexpected(err("XPTY0004", "unary minus on sequence"));
                value::Num n = TOVIK_TRY(value::to_num(v[0]));
                switch (n.kind()) {
                    case value::Num::Kind::Integer:
                        if (n.as_integer() == std::numeric_limits<Int128>::min()) {
                            return std::unexpected(err("FOAR0002", "integer overflow"));
                        }
                        return one(XItem::atomic(Atomic::integer(-n.as_integer())));
                    case value::Num::Kind::Decimal:
                        return one(XItem::atomic(Atomic::decimal(n.as_decimal().negated())));
                    case value::Num::Kind::Float:
                        return one(XItem::atomic(Atomic::float_(-n.as_float())));
                    case value::Num::Kind::Double:
                        return one(XItem::atomic(Atomic::double_(-n.as_double())));
                }
                return Sequence{};
            } else if constexpr (std::is_same_v<T, Expr::Path>) {
                return eval_path(e, focus);
            } else if constexpr (std::is_same_v<T, Expr::Filter>) {
                Sequence base = TOVIK_TRY(eval(*e.base, focus));
                return apply_predicates(std::move(base), e.predicates);
            } else {
                static_assert(std::is_same_v<T, Expr::Call>);
                return functions::call(*this, e, focus);
            }
        },
        expr.node);
}

Result<void> Ev::eval_for(const std::vector<ast::Binding>& bindings, std::size_t index,
                          const Expr& ret, const Focus& focus, Sequence& out) {
    if (index == bindings.size()) {
        Sequence part = TOVIK_TRY(eval(ret, focus));
        out.insert(out.end(), std::make_move_iterator(part.begin()),
                   std::make_move_iterator(part.end()));
        if (budget && !budget->admits(out.size() * sizeof(XItem)))
            return std::unexpected(budget_error(*budget));
        return {};
    }
    const ast::Binding& binding = bindings[index];
    Sequence items = TOVIK_TRY(eval(*binding.expr, focus));
    for (XItem& item : items) {
        locals.emplace_back(binding.name, Sequence{std::move(item)});
        auto r = nested([&] { return eval_for(bindings, index + 1, ret, focus, out); });
        locals.pop_back();
        if (!r) return r;
    }
    return {};
}

// ---------------------------------------------------------------------------
// Comparisons and ranges

Result<std::optional<bool>> Ev::range_fast_path(CompOp op, const Expr& range_expr,
                                                const Expr& other, const Focus& focus) {
    const auto& r = std::get<Expr::Range>(range_expr.node);
    auto lower = TOVIK_TRY(eval_atomized(*r.lower, focus, true));
    auto upper = TOVIK_TRY(eval_atomized(*r.upper, focus, true));
    if (lower.empty() || upper.empty()) return std::optional<bool>(false);
    if (is_fractional_kind(lower[0].kind()) || is_fractional_kind(upper[0].kind())) {
        return std::unexpected(err("XPTY0004", "range operands must be xs:integer"));
    }
    Int128 lo = TOVIK_TRY(int_of(lower[0]));
    Int128 hi = TOVIK_TRY(int_of(upper[0]));
    auto values = TOVIK_TRY(eval_atomized(other, focus, true));
    for (const Atomic& v : values) {
        if (v.kind() != AtomicKind::Integer) return std::optional<bool>();
    }
    if (hi < lo) return std::optional<bool>(false);
    for (const Atomic& a : values) {
        Int128 v = a.as_integer();
        bool hit = false;
        switch (op) {
            case CompOp::Eq:
                hit = lo <= v && v <= hi;
                break;
            case CompOp::Ne:
                hit = hi > lo || v != lo;
                break;
            case CompOp::Lt:
                hit = v < hi;
                break;
            case CompOp::Le:
                hit = v <= hi;
                break;
            case CompOp::Gt:
                hit = v > lo;
                break;
            case CompOp::Ge:
                hit = v >= lo;
                break;
        }
        if (hit) return std::optional<bool>(true);
    }
    return std::optional<bool>(false);
}

Result<Sequence> Ev::general_compare(const Expr::GeneralComp& e, const Focus& focus) {
    return one_bool(TOVIK_TRY(general_compare_bool(e, focus)));
}

Result<bool> Ev::general_compare_bool(const Expr::GeneralComp& e, const Focus& focus) {
    const bool left_range = std::holds_alternative<Expr::Range>(e.left->node);
    const bool right_range = std::holds_alternative<Expr::Range>(e.right->node);
    if (left_range || right_range) {
        CompOp op = left_range ? mirror(e.op) : e.op;
        const Expr& range_expr = left_range ? *e.left : *e.right;
        const Expr& other = left_range ? *e.right : *e.left;
        auto fast = TOVIK_TRY(range_fast_path(op, range_expr, other, focus));
        if (fast) return *fast;
    }
    if (auto literal = literal_compare(e, focus)) return std::move(*literal);
    // The operands stay inside their results: no sequence is moved.
    const Result<Sequence> left_result = eval_inner(*e.left, focus);
    if (!left_result) return std::unexpected(left_result.error());
    const Result<Sequence> right_result = eval(*e.right, focus);
    if (!right_result) return std::unexpected(right_result.error());
    const Sequence& left = *left_result;
    const Sequence& right = *right_result;
    if (left.size() > 1 && right.size() > 1) {
        const std::vector<Atomic> left_values = value::atomize(document, left);
        const std::vector<Atomic> right_values = value::atomize(document, right);
        for (const Atomic& a : left_values) {
            for (const Atomic& b : right_values) {
                bool hit = TOVIK_TRY(value::general_pair_compare(e.op, a, b));
                if (hit) return true;
            }
        }
        return false;
    }
    // One side has at most one item: each item atomized where it is met,
    // without a list (a node's value made once, an atomic value not copied).
    std::optional<Atomic> left_node;
    std::optional<Atomic> right_node;
    auto atom = [&](const XItem& item, std::optional<Atomic>& node_value) -> const Atomic* {
        if (item.is_atomic()) return &item.atomic_value();
        if (!item.is_node()) return nullptr;
        node_value.emplace(Atomic::untyped(document.string_value_shared(item.node_id())));
        return &*node_value;
    };
    for (const XItem& a_item : left) {
        const Atomic* a = atom(a_item, left_node);
        if (!a) continue;
        for (const XItem& b_item : right) {
            const Atomic* b = atom(b_item, right_node);
            if (!b) continue;
            bool hit = TOVIK_TRY(value::general_pair_compare(e.op, *a, *b));
            if (hit) return true;
        }
    }
    return false;
}

const Expr::Path* plain_chain(const Expr& expr, const Focus& focus) {
    const auto* path = std::get_if<Expr::Path>(&expr.node);
    if (!path || !path->node_chain || path->index || expr.memo != ast::Memo::None || !focus.item ||
        !focus.item->is_node()) {
        return nullptr;
    }
    const auto& last = std::get<ast::Step::Axis>(path->steps.back().step);
    return last.predicates.empty() ? path : nullptr;
}

std::optional<Result<bool>> Ev::literal_compare(const Expr::GeneralComp& e, const Focus& focus) {
    const auto* right = std::get_if<Expr::Literal>(&e.right->node);
    if (!right) return std::nullopt;
    const Atomic& literal = right->value;
    // The left operand first, then what eval() asks of the right one: a
    // nesting level, a step of the budget and a value within it.
    std::optional<Result<Sequence>> left;
    const Expr::Path* chain = plain_chain(*e.left, focus);
    // A text-form call, or a path ending in one: its texts compared where
    // they are made.
    std::optional<Result<value::SharedText>> text;
    std::optional<Result<std::vector<value::SharedText>>> texts;
    // string-length() of one: its length compared as the integer it is.
    std::optional<Result<Int128>> length;
    if (e.left->memo == ast::Memo::None) {
        if (const auto* call = std::get_if<Expr::Call>(&e.left->node)) {
            text = functions::text_call(*this, *call, focus);
            if (text && !*text) return Result<bool>(std::unexpected(std::move(*text).error()));
            if (!text) length = functions::text_length(*this, *call, focus);
            if (length && !*length)
                return Result<bool>(std::unexpected(std::move(*length).error()));
        } else if (const auto* path = std::get_if<Expr::Path>(&e.left->node); path && !chain) {
            texts = functions::path_texts(*this, *path, *e.left, focus);
            if (texts && !*texts) return Result<bool>(std::unexpected(std::move(*texts).error()));
        }
    }
    if (!chain && !text && !texts && !length) {
        left.emplace(eval_inner(*e.left, focus));
        if (!*left) return Result<bool>(std::unexpected(left->error()));
    }
    if (depth + 1 > MAX_DEPTH) return Result<bool>(std::unexpected(depth_error()));
    if (budget) {
        std::uint64_t bytes = sizeof(XItem);
        if (literal.is_string_like()) bytes += literal.text().size();
        if (!budget->take_step() || !budget->admits(bytes))
            return Result<bool>(std::unexpected(budget_error(*budget)));
    }
    if (text) return value::general_pair_compare(e.op, Atomic::string(std::move(**text)), literal);
    if (length) return value::general_pair_compare(e.op, Atomic::integer(**length), literal);
    if (texts) {
        for (value::SharedText& t : **texts) {
            Result<bool> r =
                value::general_pair_compare(e.op, Atomic::string(std::move(t)), literal);
            if (!r || *r) return r;
        }
        return Result<bool>(false);
    }
    if (chain) {
        std::optional<value::Error> error;
        bool hit = false;
        walk_chain(document, focus.item->node_id(), chain->steps, [&](NodeId id) {
            auto r = value::general_pair_compare(
                e.op, Atomic::untyped(document.string_value_shared(id)), literal);
            if (!r) {
                error = std::move(r).error();
                return false;
            }
            hit = *r;
            return !hit;
        });
        if (error) return Result<bool>(std::unexpected(std::move(*error)));
        return Result<bool>(hit);
    }
    for (const XItem& item : **left) {
        if (item.is_absent()) continue;
        Result<bool> r =
            item.is_atomic()
                ? value::general_pair_compare(e.op, item.atomic_value(), literal)
                : value::general_pair_compare(
                      e.op, Atomic::untyped(document.string_value_shared(item.node_id())), literal);
        if (!r || *r) return r;
    }
    return Result<bool>(false);
}

Result<Sequence> Ev::range(const Expr::Range& e, const Focus& focus) {
    auto lower = TOVIK_TRY(eval_atomized(*e.lower, focus, false));
    auto upper = TOVIK_TRY(eval_atomized(*e.upper, focus, true));
    if (lower.empty() || upper.empty()) return Sequence{};
    if (is_fractional_kind(lower[0].kind()) || is_fractional_kind(upper[0].kind())) {
        return std::unexpected(err("XPTY0004", "range operands must be xs:integer"));
    }
    Int128 lo = TOVIK_TRY(int_of(lower[0]));
    Int128 hi = TOVIK_TRY(int_of(upper[0]));
    if (hi < lo) return Sequence{};
    // hi - lo cannot overflow beyond what the check needs: both are 128-bit,
    // so compare without subtracting when the signs differ.
    if ((lo < 0 && hi > lo + MAX_RANGE) || (lo >= 0 && hi - lo > MAX_RANGE)) {
        return std::unexpected(err("FOAR0002", "range too large"));
    }
    if (budget && !budget->admits(static_cast<std::uint64_t>(hi - lo + 1) * sizeof(XItem)))
        return std::unexpected(budget_error(*budget));
    Sequence out;
    out.reserve(static_cast<std::size_t>(hi - lo + 1));
    for (Int128 v = lo;; ++v) {
        out.push_back(XItem::atomic(Atomic::integer(v)));
        if (v == hi) break;
    }
    return out;
}

Result<Sequence> Ev::set_op(const Expr& left, const Expr& right, bool intersect,
                            const Focus& focus) {
    Sequence l = TOVIK_TRY(eval_inner(left, focus));
    Sequence r = TOVIK_TRY(eval(right, focus));
    std::unordered_set<NodeId> set;
    for (const XItem& item : r) {
        if (!item.is_node()) return std::unexpected(not_a_node(item));
        set.insert(item.node_id());
    }
    std::vector<NodeId> kept;
    for (const XItem& item : l) {
        if (!item.is_node()) return std::unexpected(not_a_node(item));
        if (set.contains(item.node_id()) == intersect) kept.push_back(item.node_id());
    }
    return sorted_nodes(std::move(kept));
}

// ---------------------------------------------------------------------------
// Types

namespace {

bool count_fits(std::size_t n, ast::SeqOccurrence occ) {
    switch (occ) {
        case ast::SeqOccurrence::ExactlyOne:
            return n == 1;
        case ast::SeqOccurrence::ZeroOrOne:
            return n <= 1;
        case ast::SeqOccurrence::ZeroOrMore:
            return true;
        case ast::SeqOccurrence::OneOrMore:
            return n >= 1;
    }
    return false;
}

}  // namespace

bool matches_seq_type(const Document& doc, std::span<const XItem> items, const ast::SeqType& type) {
    if (std::holds_alternative<ast::SeqItem::Empty>(type.item.item)) return items.empty();
    if (!count_fits(items.size(), type.occurrence)) return false;
    for (const XItem& item : items) {
        bool ok = std::visit(
            [&](const auto& t) {
                using T = std::decay_t<decltype(t)>;
                if constexpr (std::is_same_v<T, ast::SeqItem::AnyItem>) {
                    return true;
                } else if constexpr (std::is_same_v<T, ast::SeqItem::Atomic>) {
                    return item.is_atomic() && t.type.matches(item.atomic_value());
                } else if constexpr (std::is_same_v<T, ast::SeqItem::Kind>) {
                    return item.is_node() && kind_matches(doc, item.node_id(), t.test);
                } else {
                    return false;
                }
            },
            type.item.item);
        if (!ok) return false;
    }
    return true;
}

std::optional<AtomicType> static_atomic_type(const Expr& expr) {
    if (const auto* c = std::get_if<Expr::Cast>(&expr.node)) return c->type;
    if (const auto* l = std::get_if<Expr::Literal>(&expr.node)) {
        switch (l->value.kind()) {
            case AtomicKind::String:
                return AtomicType::String;
            case AtomicKind::Integer:
                return AtomicType::Integer;
            case AtomicKind::Decimal:
                return AtomicType::Decimal;
            case AtomicKind::Double:
                return AtomicType::Double;
            default:
                return std::nullopt;
        }
    }
    if (const auto* call = std::get_if<Expr::Call>(&expr.node)) {
        if (call->name.ns && *call->name.ns == parser::XS_NAMESPACE && call->args.size() == 1) {
            AtomicType t = AtomicType::from_name(call->name.local);
            if (!t.is_none()) return t;
        }
    }
    return std::nullopt;
}

Result<Sequence> Ev::instance_of(const Expr::InstanceOf& e, const Focus& focus) {
    Sequence v = TOVIK_TRY(eval_inner(*e.operand, focus));
    if (const auto* atomic = std::get_if<ast::SeqItem::Atomic>(&e.type.item.item)) {
        if (auto st = static_atomic_type(*e.operand)) {
            bool ok =
                count_fits(v.size(), e.type.occurrence) &&
                std::none_of(v.begin(), v.end(), [](const XItem& i) { return i.is_node(); }) &&
                st->derived_from(atomic->type);
            return one_bool(ok);
        }
    }
    return one_bool(matches_seq_type(document, v, e.type));
}

Result<Sequence> Ev::castable(const Expr::Castable& e, const Focus& focus) {
    if (e.type.code() == AtomicType::AnyAtomicType || e.type.code() == AtomicType::Notation) {
        return std::unexpected(err("XPST0080", "invalid castable target type"));
    }
    if (e.type.code() == AtomicType::QName) {
        if (const auto* lit = std::get_if<Expr::Literal>(&e.operand->node);
            lit && lit->value.kind() == AtomicKind::String) {
            return one_bool(
                value::resolve_qname_literal(namespaces, lit->value.text()).has_value());
        }
        auto v = TOVIK_TRY(eval_atomized(*e.operand, focus, false));
        if (v.empty()) return one_bool(e.allow_empty);
        return one_bool(v.size() == 1 && v[0].kind() == AtomicKind::QName);
    }
    auto v = TOVIK_TRY(eval_atomized(*e.operand, focus, false));
    if (v.empty()) return one_bool(e.allow_empty);
    if (v.size() > 1) return one_bool(false);
    auto r = value::cast_atomic(v[0], e.type);
    if (r) return one_bool(true);
    if (r.error().code == "XPST0080") return std::unexpected(std::move(r).error());
    return one_bool(false);
}

Result<Sequence> Ev::cast(const Expr::Cast& e, const Focus& focus) {
    if (e.type.code() == AtomicType::AnyAtomicType || e.type.code() == AtomicType::Notation) {
        return std::unexpected(err("XPST0080", "invalid cast target type"));
    }
    if (e.type.code() == AtomicType::QName) {
        if (const auto* lit = std::get_if<Expr::Literal>(&e.operand->node);
            lit && lit->value.kind() == AtomicKind::String) {
            Atomic q = TOVIK_TRY(value::resolve_qname_literal(namespaces, lit->value.text()));
            return one(XItem::atomic(std::move(q)));
        }
    }
    auto v = TOVIK_TRY(eval_atomized(*e.operand, focus, false));
    if (v.empty()) {
        if (e.allow_empty) return Sequence{};
        return std::unexpected(err("XPTY0004", "cast of empty sequence"));
    }
    if (v.size() > 1) return std::unexpected(err("XPTY0004", "cast of multi-item sequence"));
    if (e.type.code() == AtomicType::QName) {
        if (v[0].kind() == AtomicKind::QName) return one(XItem::atomic(std::move(v[0])));
        return std::unexpected(err("XPTY0004", "cast to xs:QName requires a string literal"));
    }
    Atomic r = TOVIK_TRY(value::cast_atomic(v[0], e.type));
    return one(XItem::atomic(std::move(r)));
}

Result<Int128> int_of(const Atomic& a) {
    value::Num n = TOVIK_TRY(value::to_num(a));
    auto not_int = [] { return std::unexpected(err("FORG0001", "not an integer")); };
    switch (n.kind()) {
        case value::Num::Kind::Integer:
            return n.as_integer();
        case value::Num::Kind::Decimal: {
            const value::Decimal& d = n.as_decimal();
            if (!(d.trunc() == d)) return not_int();
            return d.trunc_to_i128();
        }
        case value::Num::Kind::Float:
        case value::Num::Kind::Double: {
            double d = n.as_f64();
            if (std::isnan(d) || std::trunc(d) != d) return not_int();
            if (d >= 1.7014118346046923e38) return std::numeric_limits<Int128>::max();
            if (d <= -1.7014118346046923e38) return std::numeric_limits<Int128>::min();
            return static_cast<Int128>(d);
        }
    }
    return not_int();
}

Result<NodeId> single_node(std::span<const XItem> items) {
    if (items.size() > 1) return std::unexpected(err("XPTY0004", "expected a single node"));
    if (!items[0].is_node()) return std::unexpected(not_a_node(items[0]));
    return items[0].node_id();
}

}  // namespace schematron_xpath::eval
