#pragma once

// What every group record of the semantic invoice offers: its group's static
// description (`meta`), a walk of its content for a visitor (`visit`) and its
// building from an element of the XML tree (`extract`).
//
// Field kinds: a single-valued term is an optional Value, a repeatable term a
// list of Values, a subgroup with an element of its own an optional record or
// a list of records, a subgroup without one (BG-2, BG-13, BG-19) a record.

#include <optional>
#include <vector>

#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_format_en16931/value.hpp>
#include <tovik_xmltree/tree.hpp>

namespace tovik_format_en16931::extract {
class ExtractCx;
}

namespace tovik_format_en16931::terms {

using OptValue = std::optional<value::Value>;
using Values = std::vector<value::Value>;

}  // namespace tovik_format_en16931::terms

#define TOVIK_EN16931_RECORD(Type)                                         \
    static const ::tovik_format_en16931::term_meta::GroupMeta& meta();     \
    void visit(::tovik_format_en16931::term_meta::Visitor& visitor) const; \
    static Type extract(::tovik_format_en16931::extract::ExtractCx& cx,    \
                        ::tovik_xmltree::Node element);                    \
    bool operator==(const Type&) const = default
