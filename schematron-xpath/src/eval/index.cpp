// Predicates answered from the run's value indexes (ast::IndexPoint): a test
// "OP = K" over a large node set, as "//cac:InvoiceLine[...][xs:decimal(x) =
// $rate]" tested for every rate or "//cac:ClassifiedTaxCategory[
// normalize-space(cbc:ID) = 'S']" for every category letter, looks K's values
// up among the set's nodes by their values of OP.
//
// Every way out of here that is not a plain answer hands the path back to the
// ordinary evaluation, which then reports what it reports; so an index only
// answers where that evaluation would have found no failure either.

#include <schematron_xpath/eval.hpp>

#include <schematron_xpath/memo.hpp>

#include <algorithm>

#include "../functions/dispatch.hpp"

namespace schematron_xpath::eval {

using ast::Expr;
using value::Atomic;
using value::AtomicKind;
using value::XItem;

namespace {

// Sets smaller than this are filtered as they are.
constexpr std::size_t MIN_INDEXED = 32;
// An index point whose prefix depends on the context node is given up for
// the run when this many tries in a row gave small sets.
constexpr std::uint32_t SMALL_TRIES = 32;

std::uint64_t hash_nodes(const std::vector<NodeId>& nodes) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (NodeId n : nodes) h = (h ^ n) * 0x100000001B3ull;
    return h;
}

enum class KeyKind : std::uint8_t { None, Text, Number };

// Within one kind, general comparison with "=" is equality of these keys:
// strings, untyped values and URIs compare as texts, integers and decimals
// as decimal numbers (no float or double, whose promotions differ).
KeyKind key_kind(const Atomic& a) {
    switch (a.kind()) {
        case AtomicKind::String:
        case AtomicKind::UntypedAtomic:
        case AtomicKind::AnyUri:
            return KeyKind::Text;
        case AtomicKind::Integer:
        case AtomicKind::Decimal:
            return KeyKind::Number;
        default:
            return KeyKind::None;
    }
}

std::optional<std::string> value_key(const Atomic& a, KeyKind kind) {
    if (kind == KeyKind::Text) return std::string(a.text());
    if (a.kind() == AtomicKind::Decimal) return a.as_decimal().to_string();
    const auto d = value::Decimal::from_i128(a.as_integer());
    if (!d) return std::nullopt;
    return d->to_string();
}

NodeId root_of(const Document& document, NodeId n) {
    while (auto parent = document.node(n).parent) n = *parent;
    return n;
}

}  // namespace

const std::vector<NodeId>* Ev::index_prefix(const ast::IndexPoint& point, const Focus& focus,
                                            std::vector<NodeId>& scratch) {
    auto compute = [&]() -> EvalMemo::PrefixSet {
        auto items = eval(*point.prefix, focus);
        if (!items) return std::nullopt;
        std::vector<NodeId> nodes;
        nodes.reserve(items->size());
        for (const XItem& item : *items) {
            if (!item.is_node()) return std::nullopt;
            nodes.push_back(item.node_id());
        }
        return nodes;
    };
    if (!point.by_root) {
        auto nodes = compute();
        if (!nodes) return nullptr;
        scratch = std::move(*nodes);
        return &scratch;
    }
    const EvalMemo::Key key{point.prefix_id, root_of(document, focus.item->node_id()), 0};
    auto& sets = memo->prefix_sets();
    auto it = sets.find(key);
    if (it == sets.end()) {
        auto nodes = compute();
        if (nodes && !memo->take_budget(nodes->size())) {
            scratch = std::move(*nodes);
            return &scratch;
        }
        it = sets.emplace(key, std::move(nodes)).first;
    }
    return it->second ? &*it->second : nullptr;
}

std::optional<std::vector<NodeId>> Ev::index_lookup(const ast::IndexPoint& point,
                                                    const Expr& predicate,
                                                    const std::vector<NodeId>& set) {
    if (set.size() < MIN_INDEXED) return std::nullopt;
    const auto& comp = std::get<Expr::GeneralComp>(predicate.node);
    const Expr& op = point.op_left ? *comp.left : *comp.right;
    const Expr& k = point.op_left ? *comp.right : *comp.left;

    const EvalMemo::Key key{point.op_id, hash_nodes(set), static_cast<std::uint32_t>(set.size())};
    auto& indexes = memo->value_indexes();
    auto it = indexes.find(key);
    if (it == indexes.end()) {
        if (!memo->take_budget(2 * set.size())) return std::nullopt;
        EvalMemo::ValueIndex index;
        index.nodes = set;
        KeyKind kind = KeyKind::None;
        const std::uint64_t size = set.size();
        for (std::uint32_t i = 0; i < set.size() && !index.failed; ++i) {
            const Focus at{XItem::node(set[i]), i + 1, size};
            // A text-form OP (one at every node): its one text is the key,
            // no sequence made.
            if (auto text = functions::text_value(*this, op, at)) {
                if (!*text) {
                    index.failed = true;
                    break;
                }
                kind = KeyKind::Text;
                auto& list = index.positions[std::string(***text)];
                if (list.empty() || list.back() != i) list.push_back(i);
                continue;
            }
            // A path ending in one: a text per node it selects.
            if (auto texts = functions::path_texts_value(*this, op, at)) {
                if (!*texts) {
                    index.failed = true;
                    break;
                }
                kind = KeyKind::Text;
                for (const value::SharedText& t : **texts) {
                    auto& list = index.positions[std::string(*t)];
                    if (list.empty() || list.back() != i) list.push_back(i);
                }
                continue;
            }
            auto values = eval(op, at);
            if (!values) {
                index.failed = true;
                break;
            }
            for (const Atomic& a : value::atomize(document, *values)) {
                const KeyKind k_kind = key_kind(a);
                if (k_kind == KeyKind::None || (kind != KeyKind::None && k_kind != kind)) {
                    index.failed = true;
                    break;
                }
                kind = k_kind;
                auto text = value_key(a, kind);
                if (!text) {
                    index.failed = true;
                    break;
                }
                auto& list = index.positions[*std::move(text)];
                if (list.empty() || list.back() != i) list.push_back(i);
            }
        }
        index.numeric = kind == KeyKind::Number;
        if (index.failed) {
            index.nodes.clear();
            index.positions.clear();
        }
        it = indexes.emplace(key, std::move(index)).first;
    }
    const EvalMemo::ValueIndex& index = it->second;
    if (index.failed || index.nodes != set) return std::nullopt;

    // K once for the set: a literal or a variable reads nothing of the focus.
    auto k_values = eval(k, Focus{XItem::node(set[0]), 1, set.size()});
    if (!k_values) return std::nullopt;
    const KeyKind kind = index.numeric ? KeyKind::Number : KeyKind::Text;
    std::vector<std::uint32_t> hits;
    bool several = false;
    for (const Atomic& a : value::atomize(document, *k_values)) {
        // With no value of OP in the set, any K answers nothing; otherwise K
        // must compare as the index's kind.
        if (!index.positions.empty() && key_kind(a) != kind) return std::nullopt;
        if (index.positions.empty()) continue;
        auto text = value_key(a, kind);
        if (!text) return std::nullopt;
        auto found = index.positions.find(*text);
        if (found == index.positions.end()) continue;
        several = several || !hits.empty();
        hits.insert(hits.end(), found->second.begin(), found->second.end());
    }
    if (several) {
        std::sort(hits.begin(), hits.end());
        hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    }
    // Where the run keeps the predicate's answers per node and K is a
    // literal, the answers at every node of the set, once: other rules that
    // test the same predicate node by node read them.
    if (predicate.memo == ast::Memo::ByNode && memo->kept(predicate.memo_id) &&
        std::holds_alternative<Expr::Literal>(k.node) &&
        memo->first_fill(EvalMemo::Key{predicate.memo_id, key.at, key.prefix})) {
        std::size_t h = 0;
        for (std::uint32_t i = 0; i < set.size(); ++i) {
            const bool hit = h < hits.size() && hits[h] == i;
            if (hit) ++h;
            memo->keep_node_answer(predicate.memo_id, set[i], hit);
        }
    }
    std::vector<NodeId> out;
    out.reserve(hits.size());
    for (std::uint32_t i : hits) out.push_back(set[i]);
    return out;
}

std::optional<std::pair<std::vector<NodeId>, std::size_t>> Ev::index_candidates(
    const Expr::Path& path, const Focus& focus) {
    if (!memo || !focus.item || !focus.item->is_node()) return std::nullopt;
    const ast::IndexPoint& point = *path.index;
    EvalMemo::PointUse* use = nullptr;
    if (!point.by_root) {
        use = &memo->point_uses()[point.prefix_id];
        if (use->tries >= SMALL_TRIES && use->large == 0) return std::nullopt;
    }
    std::vector<NodeId> scratch;
    const std::vector<NodeId>* set = index_prefix(point, focus, scratch);
    if (!set) return std::nullopt;
    if (use) {
        ++use->tries;
        if (set->size() >= MIN_INDEXED) ++use->large;
    }
    const auto& step = std::get<ast::Step::Axis>(path.steps[point.step].step);
    if (auto hits = index_lookup(point, step.predicates[point.predicate], *set)) {
        return std::pair{std::move(*hits), point.predicate + 1};
    }
    if (set != &scratch) scratch = *set;
    return std::pair{std::move(scratch), point.predicate};
}

std::optional<Sequence> Ev::indexed_path(const Expr::Path& path, const Focus& focus) {
    auto candidates = index_candidates(path, focus);
    if (!candidates) return std::nullopt;
    const ast::IndexPoint& point = *path.index;
    const auto& step = std::get<ast::Step::Axis>(path.steps[point.step].step);
    Sequence current;
    current.reserve(candidates->first.size());
    for (NodeId n : candidates->first) current.push_back(XItem::node(n));
    // Plain predicates: the union of the step's nodes filtered at once keeps
    // what each context node's nodes filtered apart keep.
    auto kept = apply_predicates(
        std::move(current), std::span<const Expr>(step.predicates).subspan(candidates->second));
    if (!kept) return std::nullopt;
    if (!eval_steps(path, point.step + 1, *kept)) return std::nullopt;
    return std::move(*kept);
}

std::optional<bool> Ev::indexed_exists(const Expr::Path& path, const Focus& focus) {
    auto candidates = index_candidates(path, focus);
    if (!candidates) return std::nullopt;
    const ast::IndexPoint& point = *path.index;
    const auto& step = std::get<ast::Step::Axis>(path.steps[point.step].step);
    const auto predicates = std::span<const Expr>(step.predicates).subspan(candidates->second);
    const auto rest = std::span<const ast::Step>(path.steps).subspan(point.step + 1);
    // In document order, as the depth-first search meets them.
    for (NodeId n : candidates->first) {
        const Focus f{XItem::node(n), 1, 1};
        bool pass = true;
        for (const Expr& p : predicates) {
            auto r = eval_ebv(p, f);
            if (!r) return std::nullopt;
            if (!*r) {
                pass = false;
                break;
            }
        }
        if (!pass) continue;
        auto found = item_path_exists(f.item.value(), rest);
        if (!found) return std::nullopt;
        if (*found) return true;
    }
    return false;
}

}  // namespace schematron_xpath::eval
