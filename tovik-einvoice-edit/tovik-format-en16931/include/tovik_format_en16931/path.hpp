#pragma once

// The binding-path language: a small XPath-like language in which bindings
// place terms and groups. Child steps with prefixed names and predicates, "."
// and "..", a final "@attribute" step, "|" between alternatives and a leading
// "/" for paths from the document element. Parsing is path/parse.hpp;
// evaluation works on the read-only XML tree.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovik_format_en16931/path/plan.hpp>
#include <tovik_format_en16931/value.hpp>
#include <tovik_xmltree/tree.hpp>

namespace tovik_format_en16931::binding {
class SyntaxBinding;
}

namespace tovik_format_en16931::path {

// Term id ("BT-5") to the document's current text of that term.
using KnownValues = std::map<std::string, std::string, std::less<>>;

// An element name resolved through the binding.
struct QName {
    std::string_view uri;     // static text of the binding's table
    std::string_view prefix;  // the binding's own prefix for that URI
    std::string local;
    bool operator==(const QName&) const = default;
};

struct Lhs {
    enum class Kind : std::uint8_t { Attr, Path };
    Kind kind = Kind::Attr;
    std::string attr;         // Kind::Attr
    std::vector<QName> path;  // Kind::Path: chain of child elements, never empty
    bool operator==(const Lhs&) const = default;
};

struct Rhs {
    enum class Kind : std::uint8_t { Literal, Term };
    Kind kind = Kind::Literal;
    std::string text;  // the literal, or the term id after "$"
    bool operator==(const Rhs&) const = default;
};

struct Pred {
    enum class Kind : std::uint8_t { Cmp, Position };
    Kind kind = Kind::Cmp;
    Lhs lhs;
    Rhs rhs;
    bool negated = false;
    std::uint64_t position = 0;  // Kind::Position, at least 1

    // A comparison on an element; positions are applied by step_matches and
    // are always true here.
    bool eval(tovik_xmltree::Node node, const KnownValues& known) const;
    bool operator==(const Pred&) const = default;
};

struct Step {
    enum class Kind : std::uint8_t { Parent, Current, Attr, Elem };
    Kind kind = Kind::Current;
    std::string attr;         // Kind::Attr
    QName name;               // Kind::Elem
    std::vector<Pred> preds;  // Kind::Elem
    bool operator==(const Step&) const = default;
};

struct Path {
    std::vector<Step> steps;  // never empty; only the last may be an attribute step
    bool absolute = false;
    bool operator==(const Path&) const = default;
};

// One result of an evaluation: an element, or an attribute of it.
struct PathHit {
    tovik_xmltree::Node element;
    std::optional<std::string_view> attribute;  // the attribute's name as found
};

struct PathSet {
    std::vector<Path> paths;  // one per alternative, never empty

    // Hits of every alternative in written order; absolute alternatives start
    // at the document element, relative ones at the context element.
    std::vector<PathHit> eval(tovik_xmltree::Node document_element, tovik_xmltree::Node context,
                              const KnownValues& known) const;
    // Only for one alternative without parent steps and with an element step;
    // nothing when a term the comparisons need has no known value.
    std::optional<plan::CreationPlan> creation_plan(const KnownValues& known) const;
    // How much of a one-alternative path exists below `start`: the nodes of the
    // deepest element step that still selected something, and the number of
    // element steps matched.
    std::optional<std::pair<std::vector<tovik_xmltree::Node>, std::size_t>> longest_match_all(
        tovik_xmltree::Node start, const KnownValues& known) const;
    bool operator==(const PathSet&) const = default;
};

// One element enclosing another.
struct Enclosing {
    std::vector<value::ByteRange> text_ranges;  // non-blank text nodes inside, document order
    value::ByteRange range;
    bool required = false;  // required in its parent's type, or unknown there
    bool operator==(const Enclosing&) const = default;
};

// Byte ranges of the elements a path selects, evaluated from the document
// element; attribute hits are left out. Unparsable XML or path: empty.
std::vector<value::ByteRange> element_ranges(std::string_view xml,
                                             const binding::SyntaxBinding& binding,
                                             std::string_view path_text, const KnownValues& known);
// The same for many paths over one parse of the text.
std::vector<std::vector<value::ByteRange>> element_ranges_many(
    std::string_view xml, const binding::SyntaxBinding& binding,
    std::span<const std::string_view> path_texts, const KnownValues& known);
// The same two over a tree already read.
std::vector<value::ByteRange> element_ranges(const tovik_xmltree::Document& doc,
                                             const binding::SyntaxBinding& binding,
                                             std::string_view path_text, const KnownValues& known);
std::vector<std::vector<value::ByteRange>> element_ranges_many(
    const tovik_xmltree::Document& doc, const binding::SyntaxBinding& binding,
    std::span<const std::string_view> path_texts, const KnownValues& known);

// The elements enclosing the element with exactly this range, innermost first,
// up to a child of the document element.
std::vector<Enclosing> enclosing_elements(std::string_view xml,
                                          const binding::SyntaxBinding& binding,
                                          value::ByteRange range);
std::vector<Enclosing> enclosing_elements(const tovik_xmltree::Document& doc,
                                          const binding::SyntaxBinding& binding,
                                          value::ByteRange range);

// The fixed texts a path's (non-negated, element-chain) comparisons and the
// binding's implied content write into elements.
std::vector<std::string> path_literals(std::string_view path_text,
                                       const binding::SyntaxBinding& binding);

// An element's qualified name in the binding's prefixes ("cbc:ID"); nothing
// for a node that is no element or whose namespace the binding does not list.
std::optional<std::string> qname_of(tovik_xmltree::Node node,
                                    const binding::SyntaxBinding& binding);

}  // namespace tovik_format_en16931::path
