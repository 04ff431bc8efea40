#pragma once

// The error interface of the schema processor, shared by the schema reader and
// the instance validator, and the reporters that compose messages on it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_xml/regexp.hpp>

#include "tovik_xsd/schemas_internals.hpp"

namespace tovik_xsd::schema_processor::error {

using schemas_internals::NodeRef;
using schemas_internals::Schema;
using schemas_internals::SchemaItemRef;
using OptText = std::optional<std::string_view>;

// Up to three string arguments of a report.
struct StrArgs {
    std::optional<std::string> a1;
    std::optional<std::string> a2;
    std::optional<std::string> a3;
};

class AbstractCtxt {
  public:
    virtual ~AbstractCtxt() = default;
    // Reports one error; `node` none or (document id, node id); `line` 0 for the node's line.
    virtual void err4line(std::uint32_t level, std::uint32_t code, NodeRef node, std::int32_t line,
                          std::string message, StrArgs args) = 0;
    virtual const Schema& schema() = 0;
    // 0 for the schema reader.
    virtual std::uint32_t ctxt_kind() const = 0;
    // The document a node reference points into, or none.
    virtual const tovik_xml::tree::Document* err_doc(NodeRef node) = 0;
    virtual std::string format_current_node() { return {}; }
    virtual std::uint32_t current_node_type() { return 0; }

    // What the pattern facets of this run may spend on backtracking, together.
    tovik_xml::regexp::ExecBudget pattern_budget;
};

// Replaces each "{}" of the template, in order, with the next argument ("(null)" when absent).
std::string fill(std::string_view tmpl, OptText a1 = std::nullopt, OptText a2 = std::nullopt,
                 OptText a3 = std::nullopt);

// Level error: the component's description (schema reader, no node) or the node's prefix, the
// message with the arguments filled in, ".\n".
void custom_err(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node, SchemaItemRef item,
                std::string_view message, OptText a1 = std::nullopt, OptText a2 = std::nullopt);
// The same with a finished message (no placeholders filled).
void custom_err_text(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node, SchemaItemRef item,
                     std::string_view message, OptText a1 = std::nullopt,
                     OptText a2 = std::nullopt);
void custom_warning(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node, std::string_view message,
                    OptText a1 = std::nullopt, OptText a2 = std::nullopt,
                    OptText a3 = std::nullopt);
// "Internal error: {function}, {text}.\n", code 3069 in the schema reader.
void internal_err(AbstractCtxt& ctxt, std::string_view function, std::string_view text);
// "Element '{}': " or "Element '{}', attribute '{}': " for a node; the context's current node
// text without one.
std::string format_node_for_error(AbstractCtxt& ctxt, NodeRef node);

}  // namespace tovik_xsd::schema_processor::error

namespace tovik_xsd::schema_processor::error {

// "'{value}' is not a valid value of the (local) atomic/list/union type '{name}'.\n" with the
// location prefix, or "The character content is not a valid value of ..." when the value is not
// shown.
void simple_type_err(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node,
                     std::optional<std::string_view> value, std::uint32_t type, bool show_value);
// "[facet '{kind}'] " and the facet's default text (or `message`).
void facet_err(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node, std::string_view value,
               std::uint64_t length, std::uint32_t type, std::uint32_t facet,
               OptText message = std::nullopt);
// The message, ".", then " Expected is ( a )." or " Expected is one of ( a, b )." from the
// expected values of a content model (the last `negated` of them negated), or a line feed.
void complex_type_err(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node,
                      std::string_view message, const std::vector<std::string>& values,
                      std::size_t negated);
// "The attribute '{}' is not allowed.\n" naming the node's attribute, or the given names.
void illegal_attr_err(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node,
                      std::optional<std::string_view> ns, std::optional<std::string_view> local);

}  // namespace tovik_xsd::schema_processor::error
