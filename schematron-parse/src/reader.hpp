#pragma once

// Node helpers shared by the schema reader and the XSLT declarations.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <schematron_parse/parse.hpp>

namespace schematron_parse::reader {

// The attribute with that local name and no namespace.
std::optional<std::string> attr_s(const Document& doc, NodeId node, std::string_view local);
// Local name `local` in the ISO or the 1.5 Schematron namespace.
bool is_sch(const Document& doc, NodeId node, std::string_view local);
bool in_sch(const Document& doc, NodeId node);
bool is_xsl(const Document& doc, NodeId node, std::string_view local);
bool in_xsl(const Document& doc, NodeId node);
std::string_view local_name(const Document& doc, NodeId node);
std::vector<NodeId> elem_children(const Document& doc, NodeId node);
// The function, or why it is declined.
std::expected<schematron_model::FunctionDef, std::string> read_function(
    const Document& doc, NodeId function, std::span<const schematron_model::Ns> ns);
inline ParseError err(std::string message) { return ParseError{std::move(message)}; }

}  // namespace schematron_parse::reader
