#pragma once

// Walking the thirteen axes over the node arena. Ids ascend in document
// order and a subtree is an id range, so the descendant, following and
// preceding axes are scans over ranges.

#include <schematron_xml/document.hpp>
#include <schematron_xpath/eval.hpp>

#include <algorithm>
#include <vector>

namespace schematron_xpath::eval {

using schematron_xml::NodeKind;

// The document node of the node's own document.
inline NodeId document_of(const Document& doc, NodeId n) {
    while (auto parent = doc.node(n).parent) n = *parent;
    return n;
}

// Hands every node of the axis that passes the test to `sink` in axis order
// (nearest first on the reverse axes); stops when the sink returns false.
// Returns false when the sink stopped the walk.
template <class Sink>
bool walk_axis(const Document& doc, NodeId n, ast::Axis axis, const ast::NodeTest& test,
               Sink&& sink) {
    const auto& nodes = doc.nodes();
    // An element name, the common test, through the dense name table here;
    // anything else through node_test_matches.
    const auto* named =
        axis == ast::Axis::Attribute ? nullptr : std::get_if<ast::NodeTest::Name>(&test.test);
    const auto& names = doc.element_names();
    // Inlined into each loop: a call per node visited costs more than the test.
    auto offer = [&](NodeId id) __attribute__((always_inline)) {
        if (named) return names[id] != named->name_id || sink(id);
        return !node_test_matches(doc, id, test, axis) || sink(id);
    };
    auto descendants = [&]() {
        const NodeId end = subtree_end(doc, n);
        if (named) {
            // The elements of that name, from the first one inside the subtree.
            const auto same_name = doc.elements_named(named->name_id);
            for (auto at = std::upper_bound(same_name.begin(), same_name.end(), n);
                 at != same_name.end() && *at <= end; ++at) {
                if (!sink(*at)) return false;
            }
            return true;
        }
        for (NodeId id = n + 1; id <= end; ++id) {
            if (nodes[id].kind == NodeKind::Attribute) continue;
            if (!offer(id)) return false;
        }
        return true;
    };
    const schematron_xml::NodeData& data = nodes[n];
    switch (axis) {
        case ast::Axis::Child:
            for (NodeId c : doc.children(n)) {
                if (!offer(c)) return false;
            }
            return true;
        case ast::Axis::Descendant:
            return descendants();
        case ast::Axis::Attribute:
            if (data.kind != NodeKind::Element) return true;
            for (NodeId a : doc.attributes(n)) {
                if (!offer(a)) return false;
            }
            return true;
        case ast::Axis::Self:
            return offer(n);
        case ast::Axis::DescendantOrSelf:
            if (!offer(n)) return false;
            return descendants();
        case ast::Axis::FollowingSibling: {
            if (data.kind == NodeKind::Attribute || !data.parent) return true;
            auto siblings = doc.children(*data.parent);
            for (std::size_t i = data.sibling_index + 1; i < siblings.size(); ++i) {
                if (!offer(siblings[i])) return false;
            }
            return true;
        }
        case ast::Axis::Following: {
            // Within the node's own document only.
            const NodeId last = subtree_end(doc, document_of(doc, n));
            for (NodeId id = subtree_end(doc, n) + 1; id <= last; ++id) {
                if (nodes[id].kind == NodeKind::Attribute) continue;
                if (!offer(id)) return false;
            }
            return true;
        }
        case ast::Axis::Parent:
            if (data.parent) return offer(*data.parent);
            return true;
        case ast::Axis::Ancestor:
            for (auto p = data.parent; p; p = nodes[*p].parent) {
                if (!offer(*p)) return false;
            }
            return true;
        case ast::Axis::PrecedingSibling: {
            if (data.kind == NodeKind::Attribute || !data.parent) return true;
            auto siblings = doc.children(*data.parent);
            for (std::size_t i = data.sibling_index; i-- > 0;) {
                if (!offer(siblings[i])) return false;
            }
            return true;
        }
        case ast::Axis::Preceding: {
            // Within the node's own document only; ancestors are skipped by
            // walking down the ancestor chain alongside the ids.
            const NodeId s = data.kind == NodeKind::Attribute ? *data.parent : n;
            const NodeId top = document_of(doc, n);
            std::optional<NodeId> next_ancestor = nodes[s].parent;
            for (NodeId id = s; id-- > top + 1;) {
                if (next_ancestor && id == *next_ancestor) {
                    next_ancestor = nodes[id].parent;
                    continue;
                }
                if (nodes[id].kind == NodeKind::Attribute) continue;
                if (!offer(id)) return false;
            }
            return true;
        }
        case ast::Axis::AncestorOrSelf:
            if (!offer(n)) return false;
            for (auto p = data.parent; p; p = nodes[*p].parent) {
                if (!offer(*p)) return false;
            }
            return true;
        case ast::Axis::Namespace:
            return true;
    }
    return true;
}

// Hands the nodes a node chain without predicates selects from `n` to
// `sink` in document order; stops when the sink returns false. Returns
// false when the sink stopped the walk.
template <class Sink>
bool walk_chain(const Document& doc, NodeId n, std::span<const ast::Step> steps, Sink&& sink) {
    const auto& step = std::get<ast::Step::Axis>(steps[0].step);
    if (const auto* exact = std::get_if<ast::NodeTest::Name>(&step.test.test)) {
        if (!doc.has_name(exact->name_id)) return true;
    }
    if (steps.size() == 1) return walk_axis(doc, n, step.axis, step.test, sink);
    const auto rest = steps.subspan(1);
    return walk_axis(doc, n, step.axis, step.test,
                     [&](NodeId id) { return walk_chain(doc, id, rest, sink); });
}

}  // namespace schematron_xpath::eval
