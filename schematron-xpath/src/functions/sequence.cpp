// Sequence functions and deep equality.

#include "dispatch.hpp"

#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>

#include <cmath>
#include <limits>

namespace schematron_xpath::functions {

using schematron_xml::NodeKind;
using value::AtomicKind;

namespace {

bool is_nan(const Atomic& a) {
    return (a.kind() == AtomicKind::Double && std::isnan(a.as_double())) ||
           (a.kind() == AtomicKind::Float && std::isnan(a.as_float()));
}

Atomic untyped_as_string(Atomic a) {
    if (a.kind() == AtomicKind::UntypedAtomic) return Atomic::string(a.shared_text());
    return a;
}

Result<Sequence> fn_reverse(Call& c) {
    Sequence s = std::move(c.args[0]);
    std::reverse(s.begin(), s.end());
    return s;
}
Result<Sequence> fn_unordered(Call& c) { return std::move(c.args[0]); }
Result<Sequence> fn_head(Call& c) {
    if (c.arg(0).empty()) return Sequence{};
    return one(c.arg(0)[0]);
}
Result<Sequence> fn_tail(Call& c) {
    if (c.arg(0).empty()) return Sequence{};
    return Sequence(std::make_move_iterator(c.args[0].begin() + 1),
                    std::make_move_iterator(c.args[0].end()));
}
Result<Sequence> fn_zero_or_one(Call& c) {
    if (c.arg(0).size() > 1)
        return std::unexpected(Error("FORG0003", "zero-or-one: more than one item"));
    return std::move(c.args[0]);
}
Result<Sequence> fn_one_or_more(Call& c) {
    if (c.arg(0).empty()) return std::unexpected(Error("FORG0004", "one-or-more: empty sequence"));
    return std::move(c.args[0]);
}
Result<Sequence> fn_exactly_one(Call& c) {
    if (c.arg(0).size() != 1) {
        return std::unexpected(Error("FORG0005", "exactly-one: not exactly one item"));
    }
    return std::move(c.args[0]);
}

Result<Sequence> fn_remove(Call& c) {
    const value::Int128 p = TOVIK_TRY(int_position(c.doc(), c.arg(1)));
    Sequence s = std::move(c.args[0]);
    if (p >= 1 && p <= static_cast<value::Int128>(s.size()))
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(p - 1));
    return s;
}

Result<Sequence> fn_insert_before(Call& c) {
    value::Int128 p = TOVIK_TRY(int_position(c.doc(), c.arg(1)));
    Sequence s = std::move(c.args[0]);
    if (p < 1) p = 1;
    const std::size_t at =
        p > static_cast<value::Int128>(s.size()) ? s.size() : static_cast<std::size_t>(p - 1);
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), c.args[2].begin(), c.args[2].end());
    return s;
}

double round_position(double d) {
    if (std::isnan(d) || std::isinf(d) || d == 0) return d;
    if (d >= -0.5 && d < 0) return -0.0;
    return std::floor(d + 0.5);
}

Result<Sequence> fn_subsequence(Call& c) {
    const double s = round_position(TOVIK_TRY(one_double(c.doc(), c.arg(1))));
    double e = std::numeric_limits<double>::infinity();
    if (c.arity() == 3) e = s + round_position(TOVIK_TRY(one_double(c.doc(), c.arg(2))));
    Sequence out;
    for (std::size_t i = 0; i < c.arg(0).size(); ++i) {
        const auto p = static_cast<double>(i + 1);
        if (p >= s && p < e) out.push_back(std::move(c.args[0][i]));
    }
    return out;
}

Result<Sequence> fn_index_of(Call& c) {
    if (c.arity() == 3) TOVIK_TRY_VOID(check_collation(c.doc(), c.arg(2)));
    const Atomic search = untyped_as_string(TOVIK_TRY(one_atomic(c.doc(), c.arg(1))));
    Sequence out;
    value::Int128 position = 0;
    for (Atomic& a : value::atomize(c.doc(), c.arg(0))) {
        ++position;
        if (atomic_equal(untyped_as_string(std::move(a)), search))
            out.push_back(XItem::atomic(Atomic::integer(position)));
    }
    return out;
}

Result<Sequence> fn_distinct_values(Call& c) {
    if (c.arity() == 2) TOVIK_TRY_VOID(check_collation(c.doc(), c.arg(1)));
    std::vector<Atomic> kept;
    bool nan_seen = false;
    for (Atomic& raw : value::atomize(c.doc(), c.arg(0))) {
        Atomic a = untyped_as_string(std::move(raw));
        if (is_nan(a)) {
            if (!nan_seen) kept.push_back(std::move(a));
            nan_seen = true;
            continue;
        }
        bool duplicate = false;
        for (const Atomic& k : kept) {
            if (atomic_equal(k, a)) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate) kept.push_back(std::move(a));
    }
    Sequence out;
    for (Atomic& a : kept) out.push_back(XItem::atomic(std::move(a)));
    return out;
}

Result<Sequence> fn_deep_equal(Call& c) {
    if (c.arity() == 3) TOVIK_TRY_VOID(check_collation(c.doc(), c.arg(2)));
    return one_bool(TOVIK_TRY(deep_equal(c.doc(), c.arg(0), c.arg(1))));
}

std::vector<NodeId> significant_children(const Document& doc, NodeId node) {
    std::vector<NodeId> out;
    for (NodeId child : doc.children(node)) {
        const auto& d = doc.node(child);
        if (d.kind == NodeKind::Comment || d.kind == NodeKind::ProcessingInstruction) continue;
        if (d.kind == NodeKind::Text && tovik_common::text::trim(d.text).empty()) continue;
        out.push_back(child);
    }
    return out;
}

// Iterative over an explicit stack of node pairs: documents may nest deeply.
bool node_deep_equal(const Document& doc, NodeId a, NodeId b) {
    std::vector<std::pair<NodeId, NodeId>> stack{{a, b}};
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        const auto& dx = doc.node(x);
        const auto& dy = doc.node(y);
        if (dx.kind != dy.kind) return false;
        switch (dx.kind) {
            case NodeKind::Attribute:
                if (dx.name != dy.name || dx.text != dy.text) return false;
                continue;
            case NodeKind::Text:
            case NodeKind::Comment:
                if (dx.text != dy.text) return false;
                continue;
            case NodeKind::ProcessingInstruction:
                // Equal target and equal data.
                if (dx.target() != dy.target() || dx.text != dy.text) return false;
                continue;
            case NodeKind::Element: {
                if (dx.name != dy.name) return false;
                auto ax = doc.attributes(x);
                auto ay = doc.attributes(y);
                if (ax.size() != ay.size()) return false;
                for (NodeId at : ax) {
                    bool found = false;
                    for (NodeId bt : ay) {
                        if (doc.node(at).name == doc.node(bt).name &&
                            doc.node(at).text == doc.node(bt).text) {
                            found = true;
                            break;
                        }
                    }
                    if (!found) return false;
                }
                [[fallthrough]];
            }
            case NodeKind::Document: {
                auto cx = significant_children(doc, x);
                auto cy = significant_children(doc, y);
                if (cx.size() != cy.size()) return false;
                for (std::size_t i = cx.size(); i-- > 0;) stack.emplace_back(cx[i], cy[i]);
                continue;
            }
        }
    }
    return true;
}

constexpr Entry ENTRIES[] = {
    {"deep-equal", 2, 3, fn_deep_equal},
    {"distinct-values", 1, 2, fn_distinct_values},
    {"exactly-one", 1, 1, fn_exactly_one},
    {"head", 1, 1, fn_head},
    {"index-of", 2, 3, fn_index_of},
    {"insert-before", 3, 3, fn_insert_before},
    {"one-or-more", 1, 1, fn_one_or_more},
    {"remove", 2, 2, fn_remove},
    {"reverse", 1, 1, fn_reverse},
    {"subsequence", 2, 3, fn_subsequence},
    {"tail", 1, 1, fn_tail},
    {"unordered", 1, 1, fn_unordered},
    {"zero-or-one", 1, 1, fn_zero_or_one},
};

}  // namespace

std::span<const Entry> sequence_entries() { return ENTRIES; }

bool atomic_equal(const Atomic& a, const Atomic& b) {
    if (a.is_numeric()) {
        if (!b.is_numeric()) return false;
        auto na = value::to_num(a);
        auto nb = value::to_num(b);
        if (na && nb) return value::num_compare(*na, *nb) == std::partial_ordering::equivalent;
    } else if (a.kind() == AtomicKind::Boolean && b.kind() == AtomicKind::Boolean) {
        return a.as_bool() == b.as_bool();
    } else if (b.is_numeric()) {
        return false;
    }
    auto eq = value::value_compare(value::CompOp::Eq, a, b);
    return eq && *eq;
}

Result<bool> deep_equal(const Document& doc, const Sequence& a, const Sequence& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const XItem& x = a[i];
        const XItem& y = b[i];
        if (x.is_node() != y.is_node()) return false;
        if (x.is_node()) {
            if (!node_deep_equal(doc, x.node_id(), y.node_id())) return false;
            continue;
        }
        if (is_nan(x.atomic_value()) && is_nan(y.atomic_value())) continue;
        if (!atomic_equal(untyped_as_string(x.atomic_value()),
                          untyped_as_string(y.atomic_value()))) {
            return false;
        }
    }
    return true;
}

}  // namespace schematron_xpath::functions
