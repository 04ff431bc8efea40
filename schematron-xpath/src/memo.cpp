// Which expressions a validation run may compute once and reuse: what each
// expression depends on, worked out bottom-up over the syntax tree.

#include <schematron_xpath/memo.hpp>

#include <schematron_xpath/eval.hpp>
#include <schematron_xpath/parser.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <string_view>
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

// Ids are unique in the process, so that a memo never mistakes one
// expression for another; a copied tree keeps them, with the same meaning.
void mark(Expr& e, Memo memo) {
    static std::atomic<std::uint64_t> next{1};
    e.memo = memo;
    e.memo_id = next.fetch_add(1, std::memory_order_relaxed);
}

class Marker {
  public:
    // The dependencies of `e` in its own focus; marks the largest memoizable
    // parts below it.
    unsigned visit(Expr& e) {
        Children kids;
        const unsigned deps = std::visit([&](auto& node) { return of(node, kids); }, e.node);
        e.facts = eval::static_facts(e);
        const Memo own = kind_of(deps);
        for (const Child& kid : kids) {
            const Memo memo = kind_of(kid.deps);
            if (memo == Memo::None || worthless(*kid.expr)) continue;
            if (kid.new_focus || own != memo) mark(*kid.expr, memo);
        }
        return deps;
    }

  private:
    struct Child {
        Expr* expr;
        unsigned deps;  // in the child's own focus
        bool new_focus;
    };
    using Children = std::vector<Child>;

    std::vector<const ast::ExpandedName*> bound_;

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

void mark_memo(Expr& expr) {
    Marker marker;
    const Memo memo = kind_of(marker.visit(expr));
    if (memo != Memo::None && !std::holds_alternative<Expr::Root>(expr.node)) mark(expr, memo);
}

std::optional<EvalMemo::Key> EvalMemo::key(const Expr& expr,
                                           const std::optional<value::XItem>& item) const {
    if (!item || !item->is_node()) return std::nullopt;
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
