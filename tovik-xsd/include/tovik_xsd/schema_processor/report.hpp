#pragma once

// How messages name components, qualified names and nodes.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tovik_xsd/datatypes.hpp"
#include "tovik_xsd/schemas_internals.hpp"

namespace tovik_xsd::schema_processor::report {

using schemas_internals::Name;
using schemas_internals::NodeRef;
using schemas_internals::Schema;
using schemas_internals::SchemaItemRef;
using tovik_xml::tree::Document;
using tovik_xml::tree::NodeId;

// "{ns}local" with a namespace (an empty one too), "local" without; "(NULL)" for no local name.
std::string format_qname(std::optional<std::string_view> ns, std::optional<std::string_view> local);
std::string format_qname(const Name& ns, const Name& local);
// The same for a node's namespace index in a document (0: no namespace).
std::string format_qname_ns(const Document& doc, std::uint32_t ns, const Name& local);

std::optional<Name> get_component_name(const Schema& schema, SchemaItemRef item);
std::optional<Name> get_component_target_ns(const Schema& schema, SchemaItemRef item);
std::optional<NodeRef> get_component_node(const Schema& schema, SchemaItemRef item);
std::string get_component_qname(const Schema& schema, SchemaItemRef item);
std::string get_component_type_str(const Schema& schema, SchemaItemRef item);
std::string get_component_designation(const Schema& schema, SchemaItemRef item);

// The description of a component (or of the element of a node) for the front of a message, with
// every "%" doubled; none when there is neither.
std::optional<std::string> format_item_for_report(const Schema& schema,
                                                  std::optional<std::string_view> ready,
                                                  SchemaItemRef item, const Document* doc,
                                                  NodeId node);
std::string unescape_format_string(std::string_view text);

// The canonical text of a (list) value, items joined by one blank; strings with the whitespace
// mode applied. None for an empty list or a value without a canonical form. In hash form a
// decimal loses a final ".0".
std::optional<std::string> get_canon_value_whtsp_ext_1(
    const std::vector<datatypes::SchemaVal>& values, std::uint32_t ws, bool hash_form);
// The enumeration values of the nearest type on the chain that declares some ("'a', 'b'"):
// none when there are none, an error when a value has no canonical text.
struct EnumSetError {};
std::expected<std::optional<std::string>, EnumSetError> format_facet_enum_set(const Schema& schema,
                                                                              std::uint32_t type);

}  // namespace tovik_xsd::schema_processor::report
