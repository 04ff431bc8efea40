#pragma once

// Reading an invoice text into the semantic invoice with a given binding. The
// extraction context gives the group records their instances and term values
// through the binding's paths.

#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tovik_format_en16931/error.hpp>
#include <tovik_format_en16931/path.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>
#include <tovik_format_en16931/value.hpp>
#include <tovik_xmltree/tree.hpp>

namespace tovik_format_en16931::binding {
class SyntaxBinding;
}

namespace tovik_format_en16931 {

// How the XML reader is run for invoice texts: document type declarations
// refused, no limit on the number of nodes.
tovik_xmltree::Options reader_options();

// Parses `xml` and extracts the semantic invoice with `binding`.
std::expected<terms::invoice::Invoice, ExtractError> extract_from_str(
    std::string_view xml, const binding::SyntaxBinding& binding);

}  // namespace tovik_format_en16931

namespace tovik_format_en16931::extract {

class ExtractCx {
  public:
    ExtractCx(const tovik_xmltree::Document& doc, const binding::SyntaxBinding& binding)
        : doc_(doc), binding_(binding) {}

    const tovik_xmltree::Document& doc() const { return doc_; }
    const binding::SyntaxBinding& binding() const { return binding_; }
    // The values of BT-5 and BT-6 read so far, for "$BT-5" and "$BT-6".
    const path::KnownValues& vars() const { return vars_; }

    // The elements of the group's instances below `context`.
    std::vector<tovik_xmltree::Node> group_nodes(tovik_xmltree::Node context,
                                                 std::string_view group_id);
    // The values of a term below `context`, in match order.
    std::vector<value::Value> term_matches(tovik_xmltree::Node context,
                                           const term_meta::TermMeta& term);
    // One value from one match of a term path.
    value::Value value_of(const path::PathHit& hit) const;

  private:
    const path::PathSet& parsed(std::string_view id, std::string_view path_text);

    const tovik_xmltree::Document& doc_;
    const binding::SyntaxBinding& binding_;
    path::KnownValues vars_;
    // The paths of this extraction by the address of their static text, so
    // that each is taken from the shared cache once per read.
    std::unordered_map<const char*, std::shared_ptr<const path::PathSet>> paths_;
};

// Where a text changed: the bytes before `at` stayed, and so did those from
// `old_end` on in the old text, which stand from `new_end` on in the new one.
struct TextChange {
    std::size_t at = 0;
    std::size_t old_end = 0;
    std::size_t new_end = 0;
};

// What reading a changed text takes from the reading of the text before it:
// that text, the places of its lines and the start tags of the elements
// above them.
struct Earlier {
    std::string_view text;
    std::vector<value::ByteRange> lines;
    std::vector<value::ByteRange> holders;

    static Earlier of(const tovik_xmltree::Document& doc, const binding::SyntaxBinding& binding);
};

// The invoice of `doc`, whose text differs from `earlier.text` by `change`
// alone, `before` being the invoice read from that text with the same
// binding: the same invoice a reading of `doc` gives. The lines the change
// left alone are taken over from `before` (their places moved by what the
// change added or took away); the rest is read from `doc`. Where a line that
// did not change might read otherwise (another currency, a namespace
// declaration changed), every line is read.
terms::invoice::Invoice extract_changed(const tovik_xmltree::Document& doc,
                                        const binding::SyntaxBinding& binding,
                                        const Earlier& earlier, terms::invoice::Invoice before,
                                        TextChange change);

// Where `value` stands literally in `text`, starting at the first non-blank
// character of `raw`; nothing when the raw text differs from the value.
std::optional<value::ByteRange> exact_span(std::string_view text, value::ByteRange raw,
                                           std::string_view value);

}  // namespace tovik_format_en16931::extract
