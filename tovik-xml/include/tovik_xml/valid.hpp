#pragma once

// DTD declaration tables and IDs: storing element, attribute-list and notation
// declarations in a document's subsets, the lookups by qualified name, the
// syntax check of attribute values by declared type, the validity reporter,
// and the document's ID table and reference list.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "tovik_xml/dict.hpp"
#include "tovik_xml/tree.hpp"

namespace tovik_xml::parser::ctxt {
class ParserCtxt;
}

namespace tovik_xml::valid {

using dict::Name;
using parser::ctxt::ParserCtxt;
using tree::AttributeDecl;
using tree::Document;
using tree::Dtd;
using tree::ElementContent;
using tree::ElementDecl;
using tree::NodeId;
using tree::Notation;
using OptText = std::optional<std::string_view>;

// Validity error codes raised here.
inline constexpr std::uint32_t ERR_ATTRIBUTE_DEFAULT = 500;
inline constexpr std::uint32_t ERR_ATTRIBUTE_REDEF = 501;
inline constexpr std::uint32_t ERR_ELEM_REDEFINED = 509;
inline constexpr std::uint32_t ERR_ID_REDEFINED = 513;
inline constexpr std::uint32_t ERR_NO_DTD = 522;
inline constexpr std::uint32_t ERR_NOTATION_REDEFINED = 526;

// --- declarations (the context's document; `external` picks the subset) ---
bool add_element_decl(ParserCtxt& ctxt, bool external, Name name, std::uint32_t kind,
                      const ElementContent* content);
std::uint32_t add_attribute_decl(ParserCtxt& ctxt, bool external, Name element, Name name,
                                 Name prefix, std::uint32_t value_type, std::uint32_t default_kind,
                                 OptText default_value, std::span<const Name> values);
bool add_notation_decl(ParserCtxt& ctxt, bool external, Name name, OptText public_id,
                       OptText system_id);
std::unique_ptr<ElementContent> copy_doc_element_content(dict::Dict* dict,
                                                         const ElementContent& content);

// --- lookups ---
const ElementDecl* get_dtd_qelement_desc(const Dtd* dtd, std::string_view name, OptText prefix);
const AttributeDecl* get_dtd_qattr_desc(const Dtd* dtd, std::string_view element,
                                        std::string_view name, OptText prefix);
const Notation* get_dtd_notation_desc(const Dtd* dtd, std::string_view name);
// The declaration governing attribute (name, prefix) on an element node, and
// whether it came from the external subset.
std::optional<std::pair<AttributeDecl, bool>> attr_desc_for_element(const Document& doc,
                                                                    NodeId element,
                                                                    std::string_view name,
                                                                    OptText prefix);

// --- value syntax by declared type ---
bool validate_attribute_value_internal(bool old_rules, std::uint32_t value_type,
                                       std::string_view value);
bool validate_nmtokens_value_internal(std::string_view value, std::uint32_t scan_flags);

// --- reporting: domain 23, level 2, completed from the node when recorded ---
void err_valid_node(ParserCtxt& ctxt, NodeId node, std::uint32_t code, std::string message,
                    OptText str1 = std::nullopt, OptText str2 = std::nullopt,
                    OptText str3 = std::nullopt);

// --- IDs and references ---
bool add_id_safe(Document& doc, std::string_view value, NodeId attr);
bool add_id(ParserCtxt& ctxt, std::string_view value, NodeId attr);
bool remove_id(Document& doc, NodeId attr);
void add_ref(Document& doc, std::string_view value, NodeId attr);
bool is_id(const Document& doc, NodeId element, NodeId attr);
bool is_ref(const Document& doc, NodeId element, NodeId attr);

}  // namespace tovik_xml::valid
