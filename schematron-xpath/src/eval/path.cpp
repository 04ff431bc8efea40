// Paths, steps, node tests and predicates.

#include <schematron_xpath/eval.hpp>

#include <schematron_xpath/pattern.hpp>
#include <tovik_common/expected.hpp>

#include <algorithm>

#include "axes.hpp"

namespace schematron_xpath::eval {

using ast::Expr;
using value::Atomic;
using value::AtomicKind;
using value::XItem;

NodeId subtree_end(const Document& doc, NodeId node) { return doc.subtree_end(node); }

bool document_has_name(const Document& doc, std::uint32_t name_id) { return doc.has_name(name_id); }

namespace {

bool kind_name_matches(const Document& doc, NodeId node, const std::optional<ast::KindName>& name) {
    if (!name) return true;
    if (name->local != "*") return doc.node(node).name == name->name_id;
    if (!name->ns) return true;
    auto parts = schematron_xml::intern::name_parts(doc.node(node).name);
    return parts.ns && *parts.ns == *name->ns;
}

}  // namespace

bool kind_matches(const Document& doc, NodeId node, const ast::KindTest& test) {
    const schematron_xml::NodeData& n = doc.node(node);
    return std::visit(
        [&](const auto& k) {
            using T = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<T, ast::KindTest::AnyNode>) {
                return true;
            } else if constexpr (std::is_same_v<T, ast::KindTest::Text>) {
                return n.kind == NodeKind::Text;
            } else if constexpr (std::is_same_v<T, ast::KindTest::Comment>) {
                return n.kind == NodeKind::Comment;
            } else if constexpr (std::is_same_v<T, ast::KindTest::ProcessingInstruction>) {
                return n.kind == NodeKind::ProcessingInstruction &&
                       (!k.target || n.target() == *k.target);
            } else if constexpr (std::is_same_v<T, ast::KindTest::Element>) {
                return n.kind == NodeKind::Element && kind_name_matches(doc, node, k.name);
            } else if constexpr (std::is_same_v<T, ast::KindTest::Attribute>) {
                return n.kind == NodeKind::Attribute && kind_name_matches(doc, node, k.name);
            } else {
                return n.kind == NodeKind::Document;
            }
        },
        test.kind);
}

bool node_test_matches(const Document& doc, NodeId node, const ast::NodeTest& test,
                       ast::Axis axis) {
    // The common case first: an element name through the compact per-node
    // table (no name for every other kind), so no node record is read.
    if (const auto* exact = std::get_if<ast::NodeTest::Name>(&test.test)) {
        if (axis != ast::Axis::Attribute) return doc.element_names()[node] == exact->name_id;
        const schematron_xml::NodeData& a = doc.nodes()[node];
        return a.kind == NodeKind::Attribute && a.name == exact->name_id;
    }
    const schematron_xml::NodeData& n = doc.nodes()[node];
    const NodeKind principal =
        axis == ast::Axis::Attribute ? NodeKind::Attribute : NodeKind::Element;
    if (const auto* kind = std::get_if<ast::NodeTest::Kind>(&test.test)) {
        return kind_matches(doc, node, kind->test);
    }
    if (n.kind != principal) return false;
    return std::visit(
        [&](const auto& t) {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, ast::NodeTest::Name>) {
                return n.name == t.name_id;
            } else if constexpr (std::is_same_v<T, ast::NodeTest::NsWildcard>) {
                auto parts = schematron_xml::intern::name_parts(n.name);
                return parts.ns && *parts.ns == t.ns;
            } else if constexpr (std::is_same_v<T, ast::NodeTest::LocalWildcard>) {
                return schematron_xml::intern::name_parts(n.name).local == t.local;
            } else {
                return true;
            }
        },
        test.test);
}

void visit_descendants(const Document& doc, NodeId node, const ast::NodeTest& test, ast::Axis axis,
                       std::vector<NodeId>& out) {
    walk_axis(doc, node, axis == ast::Axis::DescendantOrSelf ? ast::Axis::Descendant : axis, test,
              [&](NodeId id) {
                  out.push_back(id);
                  return true;
              });
}

Result<Sequence> step_postprocess(Sequence items) {
    TOVIK_TRY_VOID(order_step_items(items));
    return items;
}

Result<void> order_step_items(Sequence& items) {
    bool nodes = false;
    bool atomics = false;
    bool ascending = true;
    NodeId last = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].is_node()) {
            nodes = true;
            NodeId id = items[i].node_id();
            if (i > 0 && items[i - 1].is_node() && id <= last) ascending = false;
            last = id;
        } else {
            atomics = true;
        }
    }
    if (nodes && atomics) {
        return std::unexpected(err("XPTY0018", "path step returned both nodes and atomic values"));
    }
    if (!nodes || ascending) return {};
    auto by_id = [](const XItem& a, const XItem& b) { return a.node_id() < b.node_id(); };
    if (items.size() <= 20) {
        for (std::size_t i = 1; i < items.size(); ++i) {
            for (std::size_t j = i; j > 0 && by_id(items[j], items[j - 1]); --j) {
                std::swap(items[j], items[j - 1]);
            }
        }
    } else {
        std::sort(items.begin(), items.end(), by_id);
    }
    items.erase(
        std::unique(items.begin(), items.end(),
                    [](const XItem& a, const XItem& b) { return a.node_id() == b.node_id(); }),
        items.end());
    return {};
}

namespace {

bool plain_predicates(const std::vector<Expr>& predicates) {
    for (const Expr& p : predicates) {
        if (!plain_predicate(p, true)) return false;
    }
    return true;
}

const ast::Step::Axis* child_or_attribute(const ast::Step& step) {
    const auto* axis = std::get_if<ast::Step::Axis>(&step.step);
    if (!axis || (axis->axis != ast::Axis::Child && axis->axis != ast::Axis::Attribute) ||
        !plain_predicates(axis->predicates)) {
        return nullptr;
    }
    return axis;
}

// What "descendant-or-self::node()/X" reduces to when X is a child or
// attribute step, or a union of such single steps, whose predicates do not
// depend on positions: one scan of the subtree per target. None otherwise.
std::optional<std::vector<const ast::Step::Axis*>> descendant_targets(const ast::Step& first,
                                                                      const ast::Step& second) {
    const auto* a = std::get_if<ast::Step::Axis>(&first.step);
    if (!a || a->axis != ast::Axis::DescendantOrSelf || !a->predicates.empty()) return std::nullopt;
    const auto* kind = std::get_if<ast::NodeTest::Kind>(&a->test.test);
    if (!kind || !std::holds_alternative<ast::KindTest::AnyNode>(kind->test.kind))
        return std::nullopt;
    if (const auto* target = child_or_attribute(second)) {
        return std::vector<const ast::Step::Axis*>{target};
    }
    const auto* filter = std::get_if<ast::Step::Filter>(&second.step);
    if (!filter || !filter->predicates.empty()) return std::nullopt;
    std::vector<const Expr*> members;
    if (const auto* u = std::get_if<Expr::Union>(&filter->primary->node)) {
        for (const Expr& m : u->operands) members.push_back(&m);
    } else {
        members.push_back(&*filter->primary);
    }
    std::vector<const ast::Step::Axis*> targets;
    for (const Expr* m : members) {
        const auto* p = std::get_if<Expr::Path>(&m->node);
        if (!p || p->start || p->steps.size() != 1) return std::nullopt;
        const auto* target = child_or_attribute(p->steps[0]);
        if (!target) return std::nullopt;
        targets.push_back(target);
    }
    return targets;
}

// Whether an expression selects nodes from a context node without anything
// that could fail: axis steps without predicates, or a union of such paths,
// as in "(cac:InvoiceLine | cac:CreditNoteLine)/...".
bool plain_node_selection(const Expr& e) {
    if (const auto* u = std::get_if<Expr::Union>(&e.node)) {
        return std::all_of(u->operands.begin(), u->operands.end(), plain_node_selection);
    }
    const auto* p = std::get_if<Expr::Path>(&e.node);
    if (!p || p->start || p->steps.empty()) return false;
    return std::all_of(p->steps.begin(), p->steps.end(), [](const ast::Step& step) {
        const auto* axis = std::get_if<ast::Step::Axis>(&step.step);
        return axis && axis->predicates.empty();
    });
}

}  // namespace

std::vector<std::uint32_t> needed_names(const Expr::Path& path) {
    std::vector<std::uint32_t> names;
    if (path.start && !std::holds_alternative<Expr::Root>((*path.start)->node)) return names;
    for (std::size_t i = 0; i < path.steps.size(); ++i) {
        const ast::Step& step = path.steps[i];
        const auto* axis = std::get_if<ast::Step::Axis>(&step.step);
        if (!axis) {
            const auto* filter = std::get_if<ast::Step::Filter>(&step.step);
            if (i == 0 && !path.start && filter && filter->predicates.empty() &&
                plain_node_selection(*filter->primary)) {
                continue;
            }
            break;
        }
        if (const auto* exact = std::get_if<ast::NodeTest::Name>(&axis->test.test)) {
            names.push_back(exact->name_id);
        }
        if (!axis->predicates.empty()) break;
    }
    return names;
}

namespace {

// Whether some step of a path names an element or attribute that the
// document lacks (needed_names): the path then yields nothing.
bool absent_name(const Document& doc, const Expr::Path& path) {
    for (std::uint32_t name : path.needed_names) {
        if (!doc.has_name(name)) return true;
    }
    return false;
}

}  // namespace

bool is_node_chain(const Expr::Path& path) {
    if (path.start || path.steps.empty()) return false;
    for (std::size_t i = 0; i < path.steps.size(); ++i) {
        const auto* axis = std::get_if<ast::Step::Axis>(&path.steps[i].step);
        if (!axis || (axis->axis != ast::Axis::Child && axis->axis != ast::Axis::Attribute &&
                      axis->axis != ast::Axis::Self)) {
            return false;
        }
        // Predicates only on the last step: step by step, every predicate of
        // a step runs before those of the next, which a search inside out
        // would interleave (and so report another error first).
        if (!axis->predicates.empty() &&
            (i + 1 < path.steps.size() || !plain_predicates(axis->predicates))) {
            return false;
        }
    }
    return true;
}

Result<void> Ev::chain_nodes(NodeId node, std::span<const ast::Step> steps, Sequence& out) {
    const auto& step = std::get<ast::Step::Axis>(steps[0].step);
    if (const auto* exact = std::get_if<ast::NodeTest::Name>(&step.test.test)) {
        if (!document_has_name(document, exact->name_id)) return {};
    }
    const auto rest = steps.subspan(1);
    std::optional<value::Error> error;
    // Children of earlier nodes come before later nodes' (a subtree is an
    // id range), so depth first is document order, without duplicates.
    walk_axis(document, node, step.axis, step.test, [&](NodeId id) {
        if (!rest.empty()) {
            auto r = chain_nodes(id, rest, out);
            if (!r) {
                error = std::move(r).error();
                return false;
            }
            return true;
        }
        if (!step.predicates.empty()) {
            const Focus f{XItem::node(id), 1, 1};
            for (const Expr& p : step.predicates) {
                auto r = eval_ebv(p, f);
                if (!r) {
                    error = std::move(r).error();
                    return false;
                }
                if (!*r) return true;
            }
        }
        out.push_back(XItem::node(id));
        return true;
    });
    if (error) return std::unexpected(std::move(*error));
    return {};
}

bool Ev::path_yields_nothing(const Expr::Path& path, const Focus& focus) const {
    return focus.item && focus.item->is_node() && absent_name(document, path);
}

Result<Sequence> Ev::eval_path(const Expr::Path& path, const Focus& focus) {
    if (path_yields_nothing(path, focus)) return Sequence{};
    if (path.index) {
        if (auto indexed = indexed_path(path, focus)) return std::move(*indexed);
    }
    if (path.node_chain && focus.item && focus.item->is_node()) {
        Result<Sequence> out(std::in_place);
        if (auto r = chain_nodes(focus.item->node_id(), path.steps, *out); !r)
            return std::unexpected(std::move(r).error());
        return out;
    }
    Sequence current;
    std::size_t first = 0;
    if (path.start) {
        current = TOVIK_TRY(eval(**path.start, focus));
    } else if (focus.item) {
        current.push_back(*focus.item);
    } else {
        if (path.steps.empty() || !std::holds_alternative<ast::Step::Filter>(path.steps[0].step)) {
            return std::unexpected(err("XPDY0002", "context item is undefined"));
        }
        current = TOVIK_TRY(step_postprocess(TOVIK_TRY(eval_step(path.steps[0], focus))));
        first = 1;
    }
    TOVIK_TRY_VOID(eval_steps(path, first, current));
    return current;
}

Result<void> Ev::eval_steps(const Expr::Path& path, std::size_t first, Sequence& current) {
    for (std::size_t s = first; s < path.steps.size(); ++s) {
        if (current.empty()) break;
        if (s + 1 < path.steps.size()) {
            if (auto targets = descendant_targets(path.steps[s], path.steps[s + 1])) {
                current = TOVIK_TRY(descendant_scan(current, *targets));
                ++s;
                continue;
            }
        }
        const ast::Step& step = path.steps[s];
        if (current.size() == 1) {
            Focus f{current[0], 1, 1};
            Result<Sequence> found = eval_step(step, f);
            if (!found) return std::unexpected(std::move(found).error());
            TOVIK_TRY_VOID(order_step_items(*found));
            current = std::move(*found);
            continue;
        }
        if (auto shared = TOVIK_TRY(step_by_root(step, current))) {
            current = std::move(*shared);
            continue;
        }
        Sequence next;
        const std::uint64_t size = current.size();
        for (std::uint64_t i = 0; i < size; ++i) {
            Focus f{std::move(current[i]), i + 1, size};
            Sequence part = TOVIK_TRY(eval_step(step, f));
            if (next.empty()) {
                next = std::move(part);
            } else {
                next.insert(next.end(), std::make_move_iterator(part.begin()),
                            std::make_move_iterator(part.end()));
            }
        }
        TOVIK_TRY_VOID(order_step_items(next));
        current = std::move(next);
    }
    return {};
}

// A step whose expression reads of its focus at most the document of the
// context node ("descendant-or-self::node()/(/a/b[$x])", how a rule's nodes
// are found) has one value for all the context nodes of one document: it is
// evaluated once per document instead of once per node, which would make
// the path take the square of the document's size. Node values from one
// document are then one set however many nodes share it; atomic values
// repeat once per context node, as the step would give them.
Result<std::optional<Sequence>> Ev::step_by_root(const ast::Step& step, const Sequence& current) {
    const auto* filter = std::get_if<ast::Step::Filter>(&step.step);
    if (!filter || !(filter->primary->facts & ast::fact::ROOT_FOCUS)) return std::nullopt;
    if (!std::all_of(current.begin(), current.end(), [](const XItem& i) { return i.is_node(); }))
        return std::nullopt;
    struct Shared {
        NodeId root;
        Sequence value;
    };
    // Few documents per path: a list, in the order first met.
    std::vector<Shared> values;
    std::vector<std::uint32_t> of_item;
    of_item.reserve(current.size());
    bool atomic = false;
    const std::uint64_t size = current.size();
    for (std::uint64_t i = 0; i < size; ++i) {
        NodeId root = current[i].node_id();
        while (auto parent = document.node(root).parent) root = *parent;
        auto found = std::find_if(values.begin(), values.end(),
                                  [root](const Shared& s) { return s.root == root; });
        if (found == values.end()) {
            Sequence v = TOVIK_TRY(eval_step(step, Focus{current[i], i + 1, size}));
            atomic |= std::any_of(v.begin(), v.end(), [](const XItem& x) { return !x.is_node(); });
            values.push_back({root, std::move(v)});
            found = values.end() - 1;
        }
        of_item.push_back(static_cast<std::uint32_t>(found - values.begin()));
    }
    Sequence next;
    if (atomic) {
        // Each context node gets its own copy, as the step evaluated at each
        // would have made: the copies are charged as those evaluations were.
        std::uint64_t items = 0;
        for (std::uint32_t k : of_item) items += values[k].value.size();
        if (budget && (!budget->take_steps(size) || !budget->admits(items * sizeof(XItem))))
            return std::unexpected(budget_error(*budget));
        next.reserve(items);
        for (std::uint32_t k : of_item)
            next.insert(next.end(), values[k].value.begin(), values[k].value.end());
    } else if (values.size() == 1) {
        next = std::move(values[0].value);
    } else {
        for (Shared& s : values)
            next.insert(next.end(), std::make_move_iterator(s.value.begin()),
                        std::make_move_iterator(s.value.end()));
    }
    TOVIK_TRY_VOID(order_step_items(next));
    return next;
}

Result<Sequence> Ev::descendant_scan(const Sequence& from,
                                     const std::vector<const ast::Step::Axis*>& targets) {
    Sequence all;
    for (const ast::Step::Axis* target : targets) {
        if (const auto* exact = std::get_if<ast::NodeTest::Name>(&target->test.test);
            exact && !document_has_name(document, exact->name_id)) {
            continue;
        }
        Sequence found;
        for (const XItem& item : from) {
            if (!item.is_node()) {
                return std::unexpected(err("XPTY0020", "axis step on non-node context item"));
            }
            const NodeId n = item.node_id();
            if (target->axis == ast::Axis::Child) {
                walk_axis(document, n, ast::Axis::Descendant, target->test, [&](NodeId id) {
                    found.push_back(XItem::node(id));
                    return true;
                });
                continue;
            }
            const auto& nodes = document.nodes();
            const NodeId end = subtree_end(document, n);
            for (NodeId id = n + 1; id <= end; ++id) {
                if (nodes[id].kind == NodeKind::Attribute &&
                    node_test_matches(document, id, target->test, ast::Axis::Attribute)) {
                    found.push_back(XItem::node(id));
                }
            }
        }
        found = TOVIK_TRY(step_postprocess(std::move(found)));
        if (!target->predicates.empty()) {
            found = TOVIK_TRY(apply_predicates(std::move(found), target->predicates));
        }
        if (targets.size() == 1) return found;
        all.insert(all.end(), found.begin(), found.end());
    }
    return step_postprocess(std::move(all));
}

Result<Sequence> Ev::eval_step(const ast::Step& step, const Focus& focus) {
    if (const auto* filter = std::get_if<ast::Step::Filter>(&step.step)) {
        if (filter->predicates.empty()) return eval(*filter->primary, focus);
        Sequence v = TOVIK_TRY(eval(*filter->primary, focus));
        return apply_predicates(std::move(v), filter->predicates);
    }
    const auto& axis_step = std::get<ast::Step::Axis>(step.step);
    if (!focus.item) return std::unexpected(err("XPDY0002", "context item is undefined"));
    if (!focus.item->is_node()) {
        return std::unexpected(err("XPTY0020", "axis step on non-node context item"));
    }
    if (const auto* exact = std::get_if<ast::NodeTest::Name>(&axis_step.test.test)) {
        if (!document_has_name(document, exact->name_id)) return Sequence{};
    }
    Sequence out;
    walk_axis(document, focus.item->node_id(), axis_step.axis, axis_step.test, [&](NodeId id) {
        out.push_back(XItem::node(id));
        return true;
    });
    if (axis_step.predicates.empty()) return out;
    return apply_predicates(std::move(out), axis_step.predicates);
}

namespace {

bool number_is_position(const Atomic& a, std::uint64_t position) {
    switch (a.kind()) {
        case AtomicKind::Integer:
            return a.as_integer() == static_cast<value::Int128>(position);
        case AtomicKind::Decimal: {
            auto p = value::Decimal::from_i128(static_cast<value::Int128>(position));
            return p && a.as_decimal().compare(*p) == 0;
        }
        case AtomicKind::Float:
            return a.as_float() == static_cast<float>(position);
        case AtomicKind::Double:
            return a.as_double() == static_cast<double>(position);
        default:
            return false;
    }
}

}  // namespace

Result<Sequence> Ev::apply_predicates(Sequence items, std::span<const Expr> predicates) {
    for (const Expr& p : predicates) {
        if (items.empty()) break;
        const bool plain_node = plain_predicate(p, true);
        std::optional<bool> plain_atomic;
        Sequence kept;
        const std::uint64_t size = items.size();
        for (std::uint64_t i = 0; i < size; ++i) {
            const XItem& item = items[i];
            bool plain = plain_node;
            if (!item.is_node()) {
                if (!plain_atomic) plain_atomic = plain_node && plain_predicate(p, false);
                plain = *plain_atomic;
            }
            Focus f{item, i + 1, size};
            bool keep = false;
            if (plain) {
                keep = TOVIK_TRY(eval_ebv(p, f));
            } else {
                Sequence v = TOVIK_TRY(eval(p, f));
                if (v.size() == 1 && v[0].is_atomic() && v[0].atomic_value().is_numeric()) {
                    keep = number_is_position(v[0].atomic_value(), i + 1);
                } else {
                    keep = TOVIK_TRY(value::effective_boolean_value(v));
                }
            }
            if (keep) kept.push_back(std::move(items[i]));
        }
        items = std::move(kept);
    }
    return items;
}

}  // namespace schematron_xpath::eval
