#pragma once

// Values of expressions kept for one validation run over one document.
//
// XPath::compile marks the largest subexpressions whose value depends on
// nothing but the document of the context node (a "//x" or "count(//x)" that
// names no variable) or on nothing but the context node's name
// ("ends-with(name(), 'Amount')"); see ast::Memo. An evaluation whose context
// carries a memo computes such an expression once per document or name and
// answers from the memo afterwards, errors included. Keys are the marked
// expression's process-wide id, equal for equal expressions (the same
// predicate written in two rules, copies of a tree).
//
// Predicates that depend on the context node alone (ByNode) are kept only
// when the run names them as shared (share_node_memos): two bits per node,
// true or false; a predicate that fails is evaluated again each time.
// Comparison operands that depend on the context node alone (ByNodeValue),
// as "cac:Item/cac:ClassifiedTaxCategory/xs:decimal(cbc:Percent) = $rate"
// tested for every line and every rate, keep their values per node on the
// same terms; a failing one is evaluated again each time.
// Paths with an index point (ast::IndexPoint) keep the node set of the
// point's prefix per document root when it depends on the document alone,
// and, for a large node set, the set's nodes by the values of the
// predicate's OP, so that a test of OP against a literal or a variable is a
// look-up. Sets and indexes stay within a budget of nodes.
// One memo per run and thread; it is not shared.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <schematron_xml/document.hpp>
#include <schematron_xpath/ast.hpp>
#include <schematron_xpath/parser.hpp>
#include <schematron_xpath/sequence.hpp>
#include <schematron_xpath/value.hpp>

namespace schematron_xpath {

// The ByNode and ByNodeValue expressions a rule set uses in more than one
// place: by memo id, a slot number + 1 (0: not kept).
using NodeMemoSlots = std::vector<std::uint32_t>;

// Counts the ByNode and ByNodeValue expressions of the trees and gives a slot
// to each one met at least twice.
NodeMemoSlots share_node_memos(std::span<const ast::Expr* const> trees);

class EvalMemo {
  public:
    // A marked expression and the document node or name it is computed for.
    struct Key {
        std::uint64_t expr = 0;  // the expression's memo_id
        std::uint64_t at = 0;
        std::uint32_t prefix = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return (k.expr * 0x9E3779B97F4A7C15ull) ^ (k.at * 0xC2B2AE3D27D4EB4Full) ^ k.prefix;
        }
    };

    explicit EvalMemo(const schematron_xml::Document& document,
                      const NodeMemoSlots* node_slots = nullptr)
        : document_(&document), node_slots_(node_slots) {}

    const schematron_xml::Document& document() const { return *document_; }

    // The key of a marked expression at the focus item; none when the item is
    // not a node the expression's mark can be keyed on.
    std::optional<Key> key(const ast::Expr& expr, const std::optional<value::XItem>& item) const;

    std::unordered_map<Key, value::Result<Sequence>, KeyHash>& values() { return values_; }
    std::unordered_map<Key, value::Result<bool>, KeyHash>& booleans() { return booleans_; }

    // A ByNode expression's kept answer at a node: none when it is not known
    // yet, or when the expression is not kept at all (kept() tells).
    bool kept(std::uint64_t memo_id) const {
        return node_slots_ && memo_id < node_slots_->size() && (*node_slots_)[memo_id] != 0;
    }
    std::optional<bool> node_answer(std::uint64_t memo_id, schematron_xml::NodeId node) const;
    void keep_node_answer(std::uint64_t memo_id, schematron_xml::NodeId node, bool answer);
    // Values of kept ByNodeValue expressions by memo id and node (at: the node).
    std::unordered_map<Key, Sequence, KeyHash>& node_values() { return node_values_; }

    // A node set by the values of one expression (OP) on its nodes, keyed by
    // the text of strings and untyped values or the decimal text of integers
    // and decimals; failed when OP fails on a node or its values are of
    // other kinds or of both.
    struct ValueIndex {
        std::vector<schematron_xml::NodeId> nodes;  // in document order
        bool numeric = false;
        bool failed = false;
        std::unordered_map<std::string, std::vector<std::uint32_t>> positions;
    };
    // Key: the prefix id and the document root. None: the prefix failed.
    using PrefixSet = std::optional<std::vector<schematron_xml::NodeId>>;
    std::unordered_map<Key, PrefixSet, KeyHash>& prefix_sets() { return prefix_sets_; }
    // Key: OP's id, the set's hash and its size.
    std::unordered_map<Key, ValueIndex, KeyHash>& value_indexes() { return value_indexes_; }
    // Whether the answers of a kept predicate over an indexed set (the
    // predicate's id, the set's hash and size) are yet to be filled; notes them.
    bool first_fill(const Key& key) { return filled_.emplace(key, true).second; }
    // Takes nodes from the budget of kept sets; false when it is spent.
    bool take_budget(std::size_t nodes) {
        if (nodes > budget_) return false;
        budget_ -= nodes;
        return true;
    }
    // Tries of an index point whose prefix depends on the context node, and
    // how many of them gave a set large enough to index.
    struct PointUse {
        std::uint32_t tries = 0;
        std::uint32_t large = 0;
    };
    std::unordered_map<std::uint64_t, PointUse>& point_uses() { return point_uses_; }

  private:
    const schematron_xml::Document* document_;
    const NodeMemoSlots* node_slots_;
    std::vector<std::vector<std::uint8_t>> node_answers_;  // by slot, two bits per node
    std::unordered_map<Key, value::Result<Sequence>, KeyHash> values_;
    std::unordered_map<Key, value::Result<bool>, KeyHash> booleans_;
    std::unordered_map<Key, Sequence, KeyHash> node_values_;
    std::unordered_map<Key, PrefixSet, KeyHash> prefix_sets_;
    std::unordered_map<Key, ValueIndex, KeyHash> value_indexes_;
    std::unordered_map<Key, bool, KeyHash> filled_;
    std::unordered_map<std::uint64_t, PointUse> point_uses_;
    std::size_t budget_ = 4'000'000;  // node ids in kept sets and indexes
};

// Marks the expressions of a freshly parsed tree (ast::Memo).
void mark_memo(ast::Expr& expr, const parser::StaticContext& context);

}  // namespace schematron_xpath
