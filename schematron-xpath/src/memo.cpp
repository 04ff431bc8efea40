// Which expressions a validation run may compute once and reuse: what each
// expression depends on, worked out bottom-up over the syntax tree.

#include <schematron_xpath/memo.hpp>

#include <schematron_xpath/eval.hpp>
#include <schematron_xpath/parser.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "functions/dispatch.hpp"

namespace schematron_xpath {

using ast::Expr;
using ast::Memo;

namespace {

// What an expression's value may depend on besides its own text.
enum Dep : unsigned {
    ITEM = 1,      // the context item itself
    NAME = 2,      // only the context node's kind and name
    POSITION = 4,  // position() or last()
    ROOT = 8,      // the document node of the context node
    OUTSIDE = 16,  // variables, current(), the clock, keys, documents, user functions
};
constexpr unsigned FOCUS = ITEM | NAME | POSITION;
// Variables bound inside an expression, by nesting depth.
constexpr std::size_t MAX_BOUND = 24;
constexpr unsigned bound_bit(std::size_t depth) { return 1u << (8 + depth); }

Memo kind_of(unsigned deps) {
    if (deps == ROOT) return Memo::ByRoot;
    if (deps == NAME) return Memo::ByName;
    return Memo::None;
}

// Functions that read something besides their arguments and the focus.
constexpr std::array<std::string_view, 13> OUTSIDE_FUNCTIONS = {
    "current",
    "current-date",
    "current-time",
    "current-dateTime",
    "implicit-timezone",
    "key",
    "doc",
    "document",
    "doc-available",
    "collection",
    "unparsed-text",
    "trace",
    "unparsed-text-available",
};
// Functions that read the context node whatever their arguments.
constexpr std::array<std::string_view, 4> FOCUS_FUNCTIONS = {"lang", "id", "idref",
                                                             "element-with-id"};
// Zero-argument functions that read only the context node's name.
constexpr std::array<std::string_view, 3> NAME_FUNCTIONS = {"name", "local-name", "namespace-uri"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// ---------------------------------------------------------------------------
// Canonical keys: one text per expression tree, equal exactly when two trees
// are the same expression (names resolved, literals by value), so that a
// subexpression written in several places of a rule set is kept once.

class Canon {
  public:
    explicit Canon(std::string& out) : out_(out) {}

    void expr(const Expr& e) {
        out_ += static_cast<char>('A' + e.node.index());
        std::visit([&](const auto& node) { of(node); }, e.node);
        out_ += ')';
    }

  private:
    std::string& out_;

    void text(std::string_view t) {
        out_ += std::to_string(t.size());
        out_ += ':';
        out_ += t;
    }
    void number(std::uint64_t n) {
        out_ += std::to_string(n);
        out_ += ',';
    }
    void opt(const std::optional<std::string>& t) {
        if (!t) {
            out_ += '-';
            return;
        }
        out_ += '+';
        text(*t);
    }
    void name(const ast::ExpandedName& n) {
        opt(n.ns);
        text(n.local);
    }
    void list(const std::vector<Expr>& items) {
        number(items.size());
        for (const Expr& e : items) expr(e);
    }
    void bindings(const std::vector<ast::Binding>& list) {
        number(list.size());
        for (const ast::Binding& b : list) {
            name(b.name);
            expr(*b.expr);
        }
    }
    void kind_name(const std::optional<ast::KindName>& n) {
        if (!n) {
            out_ += '-';
            return;
        }
        out_ += '+';
        text(n->local);
        opt(n->ns);
        number(n->name_id);
    }
    void kind_test(const ast::KindTest& k) {
        number(k.kind.index());
        if (const auto* pi = std::get_if<ast::KindTest::ProcessingInstruction>(&k.kind)) {
            opt(pi->target);
        } else if (const auto* el = std::get_if<ast::KindTest::Element>(&k.kind)) {
            kind_name(el->name);
        } else if (const auto* at = std::get_if<ast::KindTest::Attribute>(&k.kind)) {
            kind_name(at->name);
        }
    }
    void node_test(const ast::NodeTest& t) {
        number(t.test.index());
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, ast::NodeTest::Name>) {
                    number(v.name_id);
                } else if constexpr (std::is_same_v<T, ast::NodeTest::NsWildcard>) {
                    text(v.ns);
                } else if constexpr (std::is_same_v<T, ast::NodeTest::LocalWildcard>) {
                    text(v.local);
                } else if constexpr (std::is_same_v<T, ast::NodeTest::Kind>) {
                    kind_test(v.test);
                }
            },
            t.test);
    }
    void seq_type(const ast::SeqType& t) {
        number(t.item.item.index());
        if (const auto* a = std::get_if<ast::SeqItem::Atomic>(&t.item.item)) {
            number(a->type.code());
        } else if (const auto* k = std::get_if<ast::SeqItem::Kind>(&t.item.item)) {
            kind_test(k->test);
        }
        number(static_cast<unsigned>(t.occurrence));
    }
    void steps(const std::vector<ast::Step>& all) {
        number(all.size());
        for (const ast::Step& step : all) {
            if (const auto* axis = std::get_if<ast::Step::Axis>(&step.step)) {
                out_ += 'x';
                number(static_cast<unsigned>(axis->axis));
                node_test(axis->test);
                list(axis->predicates);
            } else {
                const auto& filter = std::get<ast::Step::Filter>(step.step);
                out_ += 'f';
                expr(*filter.primary);
                list(filter.predicates);
            }
        }
    }

    void of(const Expr::Literal& e) {
        const value::Atomic& a = e.value;
        number(static_cast<unsigned>(a.kind()));
        switch (a.kind()) {
            case value::AtomicKind::Double:
                number(std::bit_cast<std::uint64_t>(a.as_double()));
                break;
            case value::AtomicKind::Float:
                number(std::bit_cast<std::uint32_t>(a.as_float()));
                break;
            default:
                text(a.to_xpath_string());
        }
    }
    void of(const Expr::VarRef& e) { name(e.name); }
    void of(const Expr::ContextItem&) {}
    void of(const Expr::Root&) {}
    void of(const Expr::Sequence& e) { list(e.items); }
    void of(const Expr::For& e) {
        bindings(e.bindings);
        expr(*e.ret);
    }
    void of(const Expr::Quantified& e) {
        number(e.every ? 1 : 0);
        bindings(e.bindings);
        expr(*e.satisfies);
    }
    void of(const Expr::If& e) {
        expr(*e.cond);
        expr(*e.then_branch);
        expr(*e.else_branch);
    }
    void of(const Expr::Or& e) { list(e.operands); }
    void of(const Expr::And& e) { list(e.operands); }
    void of(const Expr::Union& e) { list(e.operands); }
    void of(const Expr::GeneralComp& e) { binary(static_cast<unsigned>(e.op), *e.left, *e.right); }
    void of(const Expr::ValueComp& e) { binary(static_cast<unsigned>(e.op), *e.left, *e.right); }
    void of(const Expr::NodeComp& e) { binary(static_cast<unsigned>(e.op), *e.left, *e.right); }
    void of(const Expr::Arith& e) { binary(static_cast<unsigned char>(e.op), *e.left, *e.right); }
    void of(const Expr::Intersect& e) { binary(0, *e.left, *e.right); }
    void of(const Expr::Except& e) { binary(0, *e.left, *e.right); }
    void of(const Expr::Range& e) { binary(0, *e.lower, *e.upper); }
    void of(const Expr::InstanceOf& e) {
        expr(*e.operand);
        seq_type(e.type);
    }
    void of(const Expr::Treat& e) {
        expr(*e.operand);
        seq_type(e.type);
    }
    void of(const Expr::Castable& e) { cast(*e.operand, e.type, e.allow_empty); }
    void of(const Expr::Cast& e) { cast(*e.operand, e.type, e.allow_empty); }
    void of(const Expr::Neg& e) { expr(*e.operand); }
    void of(const Expr::Path& e) {
        if (e.start) {
            out_ += 's';
            expr(**e.start);
        }
        steps(e.steps);
    }
    void of(const Expr::Filter& e) {
        expr(*e.base);
        list(e.predicates);
    }
    void of(const Expr::Call& e) {
        name(e.name);
        list(e.args);
    }
    void binary(unsigned op, const Expr& left, const Expr& right) {
        number(op);
        expr(left);
        expr(right);
    }
    void cast(const Expr& operand, value::AtomicType type, bool allow_empty) {
        expr(operand);
        number(type.code());
        number(allow_empty ? 1 : 0);
    }
};

// The process-wide id of each canonical key. Keys also carry the namespace
// bindings of the static context, which a few functions read at run time
// (xs:QName('p:x')).
std::uint64_t id_of(std::string key) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::uint64_t> ids;
    const std::lock_guard lock(mutex);
    return ids.try_emplace(std::move(key), ids.size() + 1).first->second;
}

std::string bindings_key(const parser::StaticContext& context) {
    std::vector<std::pair<std::string_view, std::string_view>> sorted(context.prefixes.begin(),
                                                                      context.prefixes.end());
    std::sort(sorted.begin(), sorted.end());
    std::string out;
    auto add = [&](std::string_view t) {
        out += std::to_string(t.size());
        out += ':';
        out += t;
    };
    add(context.default_element_namespace.value_or(""));
    out += context.default_element_namespace ? '+' : '-';
    for (const auto& [prefix, uri] : sorted) {
        add(prefix);
        add(uri);
    }
    out += '|';
    return out;
}

// Whether a predicate is worth keeping per node: it reads more than the node
// itself and a child or attribute of it.
bool costly_predicate(const Expr& e) {
    if (std::holds_alternative<Expr::Literal>(e.node) ||
        std::holds_alternative<Expr::ContextItem>(e.node) ||
        std::holds_alternative<Expr::VarRef>(e.node)) {
        return false;
    }
    const auto* path = std::get_if<Expr::Path>(&e.node);
    if (!path) return true;
    if (path->start || path->steps.size() != 1) return true;
    const auto* axis = std::get_if<ast::Step::Axis>(&path->steps[0].step);
    return !axis || !axis->predicates.empty();
}

class Marker {
  public:
    explicit Marker(std::string bindings) : bindings_(std::move(bindings)) {}

    void mark(Expr& e, Memo memo) {
        std::string key = bindings_;
        Canon(key).expr(e);
        e.memo = memo;
        e.memo_id = id_of(std::move(key));
    }

    std::uint64_t id_of_expr(const Expr& e) const {
        std::string key = bindings_;
        Canon(key).expr(e);
        return id_of(std::move(key));
    }

    // The dependencies of `e` in its own focus; marks the largest memoizable
    // parts below it.
    unsigned visit(Expr& e) {
        Children kids;
        const unsigned deps = std::visit([&](auto& node) { return of(node, kids); }, e.node);
        deps_[&e] = deps;
        e.facts = eval::static_facts(e);
        if ((deps & FOCUS) == 0) e.facts |= ast::fact::ROOT_FOCUS;
        const Memo own = kind_of(deps);
        const bool comparison = std::holds_alternative<Expr::GeneralComp>(e.node) ||
                                std::holds_alternative<Expr::ValueComp>(e.node);
        for (const Child& kid : kids) {
            const Memo memo = kind_of(kid.deps);
            if (memo == Memo::None && kid.new_focus && node_only(kid.deps) &&
                costly_predicate(*kid.expr) && eval::plain_predicate(*kid.expr, true)) {
                mark(*kid.expr, Memo::ByNode);
                continue;
            }
            // One side of a comparison whose other side reads a variable.
            if (memo == Memo::None && comparison && !kid.new_focus && node_only(kid.deps) &&
                (deps & ~(FOCUS | ROOT)) != 0 && costly_predicate(*kid.expr)) {
                mark(*kid.expr, Memo::ByNodeValue);
                continue;
            }
            if (memo == Memo::None || worthless(*kid.expr)) continue;
            if (kid.new_focus || own != memo) mark(*kid.expr, memo);
        }
        // With its arguments' marks final.
        if (auto* call = std::get_if<Expr::Call>(&e.node)) functions::mark_text_form(*call);
        return deps;
    }

  private:
    struct Child {
        Expr* expr;
        unsigned deps;  // in the child's own focus
        bool new_focus;
    };
    using Children = std::vector<Child>;

    std::string bindings_;
    std::vector<const ast::ExpandedName*> bound_;
    // The dependencies of the expressions visited, read back right after
    // visiting them (index_point).
    std::unordered_map<const Expr*, unsigned> deps_;

    // Nothing but the context node and its document: no position, nothing
    // from outside, no variable bound around it.
    static bool node_only(unsigned deps) {
        return (deps & ITEM) != 0 && (deps & ~(ITEM | NAME | ROOT)) == 0;
    }

    // Too cheap to be worth a look-up.
    static bool worthless(const Expr& e) {
        if (std::holds_alternative<Expr::Root>(e.node)) return true;
        const auto* call = std::get_if<Expr::Call>(&e.node);
        return call && call->args.empty();
    }

    unsigned outer(Expr& e, Children& kids) {
        const unsigned d = visit(e);
        kids.push_back({&e, d, false});
        return d;
    }
    // An expression evaluated with a focus of its own (a predicate, a step):
    // what it reads of that focus does not reach the enclosing expression.
    unsigned inner(Expr& e, Children& kids) {
        const unsigned d = visit(e);
        kids.push_back({&e, d, true});
        return d & ~FOCUS;
    }
    unsigned inner_all(std::vector<Expr>& list, Children& kids) {
        unsigned d = 0;
        for (Expr& e : list) d |= inner(e, kids);
        return d;
    }
    unsigned outer_all(std::vector<Expr>& list, Children& kids) {
        unsigned d = 0;
        for (Expr& e : list) d |= outer(e, kids);
        return d;
    }
    unsigned bindings(std::vector<ast::Binding>& list, Expr& body, Children& kids) {
        unsigned d = 0;
        const std::size_t mark = bound_.size();
        for (ast::Binding& b : list) {
            d |= outer(*b.expr, kids);
            bound_.push_back(&b.name);
        }
        d |= outer(body, kids);
        for (std::size_t i = mark; i < bound_.size() && i < MAX_BOUND; ++i) d &= ~bound_bit(i);
        bound_.resize(mark);
        return d;
    }

    unsigned of(Expr::Literal&, Children&) { return 0; }
    unsigned of(Expr::VarRef& e, Children&) {
        // A variable bound inside the expression being marked: a bit of its
        // own, cleared by the binding expression, so that only the binder
        // (not the parts in its scope) counts as independent of it.
        for (std::size_t i = bound_.size(); i-- > 0;) {
            if (*bound_[i] == e.name) return i < MAX_BOUND ? bound_bit(i) : unsigned{OUTSIDE};
        }
        return OUTSIDE;
    }
    unsigned of(Expr::ContextItem&, Children&) { return ITEM; }
    unsigned of(Expr::Root&, Children&) { return ROOT; }
    unsigned of(Expr::Sequence& e, Children& kids) { return outer_all(e.items, kids); }
    unsigned of(Expr::For& e, Children& kids) { return bindings(e.bindings, *e.ret, kids); }
    unsigned of(Expr::Quantified& e, Children& kids) {
        return bindings(e.bindings, *e.satisfies, kids);
    }
    unsigned of(Expr::If& e, Children& kids) {
        return outer(*e.cond, kids) | outer(*e.then_branch, kids) | outer(*e.else_branch, kids);
    }
    unsigned of(Expr::Or& e, Children& kids) { return outer_all(e.operands, kids); }
    unsigned of(Expr::And& e, Children& kids) { return outer_all(e.operands, kids); }
    unsigned of(Expr::Union& e, Children& kids) { return outer_all(e.operands, kids); }
    template <class Binary>
    requires requires(Binary b) {
        b.left;
        b.right;
    }
    unsigned of(Binary& e, Children& kids) { return outer(*e.left, kids) | outer(*e.right, kids); }
    unsigned of(Expr::Range& e, Children& kids) {
        return outer(*e.lower, kids) | outer(*e.upper, kids);
    }
    unsigned of(Expr::InstanceOf& e, Children& kids) { return outer(*e.operand, kids); }
    unsigned of(Expr::Treat& e, Children& kids) { return outer(*e.operand, kids); }
    unsigned of(Expr::Castable& e, Children& kids) { return outer(*e.operand, kids); }
    unsigned of(Expr::Cast& e, Children& kids) { return outer(*e.operand, kids); }
    unsigned of(Expr::Neg& e, Children& kids) { return outer(*e.operand, kids); }
    unsigned of(Expr::Filter& e, Children& kids) {
        return outer(*e.base, kids) | inner_all(e.predicates, kids);
    }
    // The side of an equality predicate that reads nothing but its node,
    // tested against a literal or a variable: true for the left side.
    std::optional<bool> indexable_equality(const Expr& predicate) const {
        const auto* comp = std::get_if<Expr::GeneralComp>(&predicate.node);
        if (!comp || comp->op != ast::CompOp::Eq) return std::nullopt;
        auto constant = [](const Expr& k) {
            return std::holds_alternative<Expr::Literal>(k.node) ||
                   std::holds_alternative<Expr::VarRef>(k.node);
        };
        auto node_side = [&](const Expr& op) {
            const auto it = deps_.find(&op);
            return it != deps_.end() && node_only(it->second) && !constant(op);
        };
        if (node_side(*comp->left) && constant(*comp->right)) return true;
        if (node_side(*comp->right) && constant(*comp->left)) return false;
        return std::nullopt;
    }

    // The last predicate of the path that a value index can answer, with a
    // prefix that reads no variable (ast::IndexPoint).
    void index_point(Expr::Path& e) {
        for (std::size_t k = e.steps.size(); k-- > 0;) {
            const auto* axis = std::get_if<ast::Step::Axis>(&e.steps[k].step);
            if (!axis || axis->predicates.empty() ||
                !std::all_of(axis->predicates.begin(), axis->predicates.end(),
                             [](const Expr& p) { return eval::plain_predicate(p, true); })) {
                continue;
            }
            for (std::size_t j = axis->predicates.size(); j-- > 0;) {
                const auto op_left = indexable_equality(axis->predicates[j]);
                if (!op_left) continue;
                const auto& comp = std::get<Expr::GeneralComp>(axis->predicates[j].node);
                const std::uint64_t op_id = id_of_expr(*op_left ? *comp.left : *comp.right);
                Expr::Path prefix;
                if (e.start) prefix.start = *e.start;
                prefix.steps.assign(e.steps.begin(), e.steps.begin() + static_cast<long>(k) + 1);
                auto& last = std::get<ast::Step::Axis>(prefix.steps.back().step);
                last.predicates.erase(last.predicates.begin() + static_cast<long>(j),
                                      last.predicates.end());
                Expr prefix_expr{std::move(prefix)};
                const unsigned d = visit(prefix_expr);
                if ((d & ~(ITEM | NAME | ROOT)) != 0) continue;
                const std::uint64_t id = id_of_expr(prefix_expr);
                e.index = std::make_shared<const ast::IndexPoint>(
                    ast::IndexPoint{k, j, *op_left, d == ROOT, id, op_id, std::move(prefix_expr)});
                return;
            }
        }
    }

    unsigned of(Expr::Path& e, Children& kids) {
        unsigned d = 0;
        if (e.start) d |= outer(**e.start, kids);
        for (std::size_t i = 0; i < e.steps.size(); ++i) {
            // Without a start, the first step reads the enclosing focus.
            const bool first = i == 0 && !e.start;
            if (auto* axis = std::get_if<ast::Step::Axis>(&e.steps[i].step)) {
                if (first) d |= ITEM;
                d |= inner_all(axis->predicates, kids);
            } else {
                auto& filter = std::get<ast::Step::Filter>(e.steps[i].step);
                d |= first ? outer(*filter.primary, kids) : inner(*filter.primary, kids);
                d |= inner_all(filter.predicates, kids);
            }
        }
        index_point(e);
        e.needed_names = eval::needed_names(e);
        e.node_chain = eval::is_node_chain(e);
        return d;
    }
    unsigned of(Expr::Call& e, Children& kids) {
        functions::resolve(e);
        const std::string_view ns = e.name.ns ? std::string_view(*e.name.ns) : parser::FN_NAMESPACE;
        unsigned d = outer_all(e.args, kids);
        if (ns == parser::XS_NAMESPACE) return d;
        if (ns != parser::FN_NAMESPACE) return d | OUTSIDE;
        const std::string_view name = e.name.local;
        if (one_of(OUTSIDE_FUNCTIONS, name)) return d | OUTSIDE;
        if (one_of(FOCUS_FUNCTIONS, name)) return d | ITEM;
        if (!e.args.empty()) return d;
        if (name == "true" || name == "false") return 0;
        if (name == "position" || name == "last") return POSITION;
        if (one_of(NAME_FUNCTIONS, name)) return NAME;
        return ITEM;
    }
};

}  // namespace

void mark_memo(Expr& expr, const parser::StaticContext& context) {
    Marker marker(bindings_key(context));
    const Memo memo = kind_of(marker.visit(expr));
    if (memo != Memo::None && !std::holds_alternative<Expr::Root>(expr.node)) {
        marker.mark(expr, memo);
    }
}

namespace {

// Calls `f` on every direct subexpression.
template <class F>
void for_each_child(const Expr& e, F&& f) {
    auto all = [&](const std::vector<Expr>& list) {
        for (const Expr& x : list) f(x);
    };
    auto bound = [&](const std::vector<ast::Binding>& list) {
        for (const ast::Binding& b : list) f(*b.expr);
    };
    std::visit(
        [&](const auto& n) {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, Expr::Sequence>) {
                all(n.items);
            } else if constexpr (std::is_same_v<T, Expr::For>) {
                bound(n.bindings);
                f(*n.ret);
            } else if constexpr (std::is_same_v<T, Expr::Quantified>) {
                bound(n.bindings);
                f(*n.satisfies);
            } else if constexpr (std::is_same_v<T, Expr::If>) {
                f(*n.cond);
                f(*n.then_branch);
                f(*n.else_branch);
            } else if constexpr (std::is_same_v<T, Expr::Or> || std::is_same_v<T, Expr::And> ||
                                 std::is_same_v<T, Expr::Union>) {
                all(n.operands);
            } else if constexpr (requires { n.left; }) {
                f(*n.left);
                f(*n.right);
            } else if constexpr (std::is_same_v<T, Expr::Range>) {
                f(*n.lower);
                f(*n.upper);
            } else if constexpr (requires { n.operand; }) {
                f(*n.operand);
            } else if constexpr (std::is_same_v<T, Expr::Path>) {
                if (n.start) f(**n.start);
                for (const ast::Step& step : n.steps) {
                    if (const auto* axis = std::get_if<ast::Step::Axis>(&step.step)) {
                        all(axis->predicates);
                    } else {
                        const auto& filter = std::get<ast::Step::Filter>(step.step);
                        f(*filter.primary);
                        all(filter.predicates);
                    }
                }
            } else if constexpr (std::is_same_v<T, Expr::Filter>) {
                f(*n.base);
                all(n.predicates);
            } else if constexpr (std::is_same_v<T, Expr::Call>) {
                all(n.args);
            }
        },
        e.node);
}

}  // namespace

NodeMemoSlots share_node_memos(std::span<const ast::Expr* const> trees) {
    std::unordered_map<std::uint64_t, unsigned> counts;
    std::vector<const Expr*> stack(trees.begin(), trees.end());
    while (!stack.empty()) {
        const Expr* e = stack.back();
        stack.pop_back();
        if (e->memo == Memo::ByNode || e->memo == Memo::ByNodeValue) ++counts[e->memo_id];
        for_each_child(*e, [&](const Expr& child) { stack.push_back(&child); });
    }
    NodeMemoSlots slots;
    std::uint32_t next = 0;
    for (const auto& [id, count] : counts) {
        if (count < 2) continue;
        if (slots.size() <= id) slots.resize(id + 1, 0);
        slots[id] = ++next;
    }
    return slots;
}

std::optional<bool> EvalMemo::node_answer(std::uint64_t memo_id,
                                          schematron_xml::NodeId node) const {
    if (!kept(memo_id)) return std::nullopt;
    const std::uint32_t slot = (*node_slots_)[memo_id] - 1;
    if (slot >= node_answers_.size() || node_answers_[slot].empty()) return std::nullopt;
    const unsigned cell = (node_answers_[slot][node / 4] >> (node % 4 * 2)) & 3u;
    if (cell == 0) return std::nullopt;
    return cell == 2;
}

void EvalMemo::keep_node_answer(std::uint64_t memo_id, schematron_xml::NodeId node, bool answer) {
    if (!kept(memo_id)) return;
    const std::uint32_t slot = (*node_slots_)[memo_id] - 1;
    if (slot >= node_answers_.size()) node_answers_.resize(slot + 1);
    auto& cells = node_answers_[slot];
    if (cells.empty()) cells.assign(document_->size() / 4 + 1, 0);
    if (node / 4 >= cells.size()) return;
    cells[node / 4] |= static_cast<std::uint8_t>((answer ? 2u : 1u) << (node % 4 * 2));
}

std::optional<EvalMemo::Key> EvalMemo::key(const Expr& expr,
                                           const std::optional<value::XItem>& item) const {
    if (!item || !item->is_node() || expr.memo == Memo::ByNode || expr.memo == Memo::ByNodeValue) {
        return std::nullopt;
    }
    const schematron_xml::NodeId n = item->node_id();
    if (expr.memo == Memo::ByRoot) {
        schematron_xml::NodeId root = n;
        while (auto parent = document_->node(root).parent) root = *parent;
        return Key{expr.memo_id, root, 0};
    }
    const schematron_xml::NodeData& data = document_->node(n);
    if (data.kind != schematron_xml::NodeKind::Element &&
        data.kind != schematron_xml::NodeKind::Attribute) {
        return std::nullopt;
    }
    // Kind, name and prefix: everything name(), local-name() and
    // namespace-uri() read of an element or attribute.
    const std::uint64_t kind = data.kind == schematron_xml::NodeKind::Element ? 1 : 2;
    return Key{expr.memo_id, (kind << 32) | data.name, data.prefix};
}

}  // namespace schematron_xpath
