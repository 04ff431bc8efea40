#pragma once

// Reading one Schematron schema text into the schema model.
//
// ISO Schematron and the older Schematron 1.5 vocabulary are read alike (only
// the namespace URIs count, never the prefixes written), plus the xsl:key and
// xsl:function declarations of XSLT-bound rule sets. Includes are not followed
// and abstract patterns and rules are not resolved here (see load.hpp).

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <schematron_model/model.hpp>
#include <schematron_xml/document.hpp>

namespace schematron_parse {

inline constexpr std::string_view ISO_NAMESPACE = "http://purl.oclc.org/dsdl/schematron";
inline constexpr std::string_view SCH15_NAMESPACE = "http://www.ascc.net/xml/schematron";
inline constexpr std::string_view XSLT_NAMESPACE = "http://www.w3.org/1999/XSL/Transform";
inline constexpr std::string_view XINCLUDE_NAMESPACE = "http://www.w3.org/2001/XInclude";

// Every failure of reading, include splicing and resolution.
struct ParseError {
    std::string message;
    // "schematron parse error: {message}"
    std::string display() const;
    friend bool operator==(const ParseError&, const ParseError&) = default;
};

template <typename T>
using ParseResult = std::expected<T, ParseError>;

// Something the reader left out of the schema without failing: a declined
// xsl:key or xsl:function, another XSLT element at schema level, an unknown
// Schematron element inside a rule.
struct LoadDiagnostic {
    std::string what;   // "xsl:function local:f"
    std::string where;  // location path of the element in the (spliced) schema text
    std::string why;
    friend bool operator==(const LoadDiagnostic&, const LoadDiagnostic&) = default;
};

// The schema text in, the schema as read (not resolved) out. What the reading
// leaves out is appended to `dropped` when given.
ParseResult<schematron_model::Schema> parse_str(std::string_view text,
                                                std::vector<LoadDiagnostic>* dropped = nullptr);

// ---- XSLT declarations (never fail: a declaration outside the accepted
// subset is declined and left out of the schema) ----

using schematron_xml::Document;
using schematron_xml::NodeId;

std::optional<schematron_model::KeyDef> parse_key(const Document& doc, NodeId key);
std::optional<schematron_model::FunctionDef> parse_function(
    const Document& doc, NodeId function, std::span<const schematron_model::Ns> ns);
std::optional<schematron_model::FnBody> parse_fn_body(const Document& doc, NodeId element,
                                                      std::span<const schematron_model::Ns> ns);
// A lexical QName split into (namespace URI bound to its prefix at the
// element, else by the schema's sch:ns, else none; local name).
schematron_model::SplitName split_qname(const Document& doc, NodeId element, std::string_view qname,
                                        std::span<const schematron_model::Ns> ns);
// Whether the instruction produces a result (a sequence, a text, or a choose
// or for-each holding one).
bool fn_body_has_result(const schematron_model::FnBodyInstr& instr);

}  // namespace schematron_parse
