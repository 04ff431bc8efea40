#pragma once

// Values of expressions kept for one validation run over one document.
//
// XPath::compile marks the largest subexpressions whose value depends on
// nothing but the document of the context node (a "//x" or "count(//x)" that
// names no variable) or on nothing but the context node's name
// ("ends-with(name(), 'Amount')"); see ast::Memo. An evaluation whose context
// carries a memo computes such an expression once per document or name and
// answers from the memo afterwards, errors included. Keys are the marked
// expression's process-wide id (copies of a tree share it, and mean the same).
// One memo per run and thread; it is not shared.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include <schematron_xml/document.hpp>
#include <schematron_xpath/ast.hpp>
#include <schematron_xpath/sequence.hpp>
#include <schematron_xpath/value.hpp>

namespace schematron_xpath {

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

    explicit EvalMemo(const schematron_xml::Document& document) : document_(&document) {}

    const schematron_xml::Document& document() const { return *document_; }

    // The key of a marked expression at the focus item; none when the item is
    // not a node the expression's mark can be keyed on.
    std::optional<Key> key(const ast::Expr& expr, const std::optional<value::XItem>& item) const;

    std::unordered_map<Key, value::Result<Sequence>, KeyHash>& values() { return values_; }
    std::unordered_map<Key, value::Result<bool>, KeyHash>& booleans() { return booleans_; }

  private:
    const schematron_xml::Document* document_;
    std::unordered_map<Key, value::Result<Sequence>, KeyHash> values_;
    std::unordered_map<Key, value::Result<bool>, KeyHash> booleans_;
};

// Marks the expressions of a freshly parsed tree (ast::Memo).
void mark_memo(ast::Expr& expr);

}  // namespace schematron_xpath
