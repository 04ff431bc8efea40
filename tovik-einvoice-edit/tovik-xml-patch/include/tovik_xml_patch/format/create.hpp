#pragma once

// Creating the elements of a value that the document lacks: from the term's
// binding path and the text, the elements to create are rendered as an
// indented fragment (with the literal children and attributes that the path's
// predicates demand, the attributes that values of the term's type carry, and
// the content the syntax requires inside new elements), inserted at their
// schema position, and the prefixes they use declared on the document element.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovik_format_en16931/path.hpp>
#include <tovik_format_en16931/path/plan.hpp>
#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_xml_patch/format.hpp>
#include <tovik_xmltree/tree.hpp>

namespace tovik_format_en16931::binding {
class SyntaxBinding;
}

namespace tovik_xml_patch::format::create {

using tovik_format_en16931::binding::SyntaxBinding;
using tovik_format_en16931::path::KnownValues;
using tovik_format_en16931::path::plan::CreationPlan;

// The new text with the value written at `path` (from the document element),
// creating what is missing; the input is never changed.
std::expected<std::string, CreateError> create_value(
    std::string_view text, const SyntaxBinding& binding, std::string_view path,
    tovik_format_en16931::term_meta::SemanticType semantic, std::string_view value,
    const KnownValues& known);
// The same on the tree of the text.
std::expected<std::string, CreateError> create_value(
    const tovik_xmltree::Document& tree, const SyntaxBinding& binding, std::string_view path,
    tovik_format_en16931::term_meta::SemanticType semantic, std::string_view value,
    const KnownValues& known);

// The element under which the first missing step is created, and that step's
// index. `chain` holds the type of the document element and of each matched
// step's element.
std::expected<std::pair<tovik_xmltree::Node, std::size_t>, CreateError> repeat_container(
    tovik_xmltree::Node target, std::size_t depth, const CreationPlan& plan,
    std::span<const std::string> chain, const SyntaxBinding& binding);

// The element of step `index` and everything below it, under a parent of type
// `parent_type`, the value in the last step's element; line feeds only. Its
// start tag stands at `indentation`; each level below is `unit` deeper.
std::expected<std::string, CreateError> render(const CreationPlan& plan, std::size_t index,
                                               std::string_view parent_type, std::string_view value,
                                               std::string_view indentation, std::string_view unit,
                                               const SyntaxBinding& binding);

// Nested elements N1 ... Nk with the value in the innermost, each `unit`
// deeper than the one around it; empty for none.
std::string chain_element(std::span<const std::string> names, std::string_view value,
                          std::string_view indentation, std::string_view unit);

// The text with declarations on the document element (as read before the
// edit) of the prefixes that the fragment's element names use and the
// document lacks; a prefix the binding does not know is left alone.
std::string declare_prefixes(std::string text, tovik_xmltree::Node document_element,
                             std::string_view fragment, const SyntaxBinding& binding);

}  // namespace tovik_xml_patch::format::create
