#pragma once

// The compiled-in EN 16931 semantic model: 33 business groups (the root and
// BG-1 to BG-32) and 180 business terms, with the visitor through which a
// filled invoice is walked.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <tovik_format_en16931/value.hpp>

namespace tovik_format_en16931::term_meta {

// The EN 16931 semantic data type of a term; the ordinal is the stored value.
enum class SemanticType : std::uint8_t {
    Amount = 0,
    UnitPriceAmount = 1,
    Quantity = 2,
    Percentage = 3,
    Identifier = 4,
    DocumentReference = 5,
    Code = 6,
    Date = 7,
    Text = 8,
    BinaryObject = 9,
};

// The variant name ("Amount", "UnitPriceAmount", ...), also its JSON form.
std::string_view to_string(SemanticType type);

struct TermMeta {
    std::string_view id;  // "BT-1", "BT-29-1"
    std::string_view name_en;
    std::string_view name_de;
    SemanticType semantic;
    bool required;    // at least one value in each instance of the group
    bool repeatable;  // more than one value in one instance of the group
};

enum class ChildKind : std::uint8_t {
    Group = 0,  // a subgroup with an element of its own
    Flat = 1,   // a subgroup without one (BG-2, BG-13, BG-19)
    Term = 2,
};

struct GroupMeta;

struct ChildMeta {
    const TermMeta* term;         // set for a term entry
    const GroupMeta& (*group)();  // set for a subgroup entry: the record type's meta
    bool required;                // subgroups only; clear for terms
    bool repeatable;              // subgroups only; clear for terms
    ChildKind kind;
};

struct GroupMeta {
    std::string_view id;  // "BG-4"; empty for the root
    std::string_view name_en;
    std::string_view name_de;
    std::span<const ChildMeta> children;  // terms first, then subgroups

    // All terms of the group and its subgroups, depth first in child order.
    std::vector<const TermMeta*> terms() const;
};

// Appends the terms of `group` and its subgroups to `out`, depth first.
void collect_terms(const GroupMeta& group, std::vector<const TermMeta*>& out);

// Walks a filled semantic invoice.
class Visitor {
  public:
    virtual ~Visitor() = default;
    // One term of the current group instance with its values (empty when
    // absent, at most one for a single-valued term).
    virtual void term(const TermMeta& term, std::span<const value::Value> values) = 0;
    // An instance begins; the index counts from 0 for a repeatable group.
    virtual void group_start(const GroupMeta& group, std::optional<std::size_t> index);
    // Whether the instance just begun is to be walked through; when not, its
    // end follows at once.
    virtual bool walks_into() const { return true; }
    virtual void group_end(const GroupMeta& group);
};

// The root group (the record type Invoice).
const GroupMeta& root();

}  // namespace tovik_format_en16931::term_meta
