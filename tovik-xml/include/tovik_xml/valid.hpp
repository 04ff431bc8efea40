#pragma once

// DTD declaration tables and IDs: storing element, attribute-list and notation
// declarations in a document's subsets, the lookups by qualified name, the
// syntax check of attribute values by declared type, the validity reporter,
// and the document's ID table and reference list.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tovik_xml/dict.hpp"
#include "tovik_xml/regexp.hpp"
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
using tree::NsId;
using OptText = std::optional<std::string_view>;

// Validity error codes raised here.
inline constexpr std::uint32_t ERR_ATTRIBUTE_DEFAULT = 500;
inline constexpr std::uint32_t ERR_ATTRIBUTE_REDEF = 501;
inline constexpr std::uint32_t ERR_ELEM_REDEFINED = 509;
inline constexpr std::uint32_t ERR_ID_REDEFINED = 513;
inline constexpr std::uint32_t ERR_NO_DTD = 522;
inline constexpr std::uint32_t ERR_NOTATION_REDEFINED = 526;
inline constexpr std::uint32_t ERR_VALID_UNKNOWN = 1;
inline constexpr std::uint32_t ERR_ATTRIBUTE_VALUE = 502;
inline constexpr std::uint32_t ERR_DUPLICATE_REFERENCE = 503;
inline constexpr std::uint32_t ERR_ELEM_CONTENT = 504;
inline constexpr std::uint32_t ERR_NOT_DETERMINIST = 505;
inline constexpr std::uint32_t ERR_DIFFERENT_PREFIX = 506;
inline constexpr std::uint32_t ERR_NS_FIXED = 508;
inline constexpr std::uint32_t ERR_NOTATION_ON_EMPTY = 510;
inline constexpr std::uint32_t ERR_ENTITY_TYPE = 511;
inline constexpr std::uint32_t ERR_ID_DEFAULT = 512;
inline constexpr std::uint32_t ERR_MULTIPLE_ID = 514;
inline constexpr std::uint32_t ERR_NOT_IN_MIXED = 515;
inline constexpr std::uint32_t ERR_NS_SYNTAX = 516;
inline constexpr std::uint32_t ERR_MISSING_ATTRIBUTE = 518;
inline constexpr std::uint32_t ERR_MIXED_CORRUPT = 519;
inline constexpr std::uint32_t ERR_NO_DOCUMENT = 521;
inline constexpr std::uint32_t ERR_NO_PREFIX = 524;
inline constexpr std::uint32_t ERR_NO_ROOT = 525;
inline constexpr std::uint32_t ERR_NOT_IN_NOTATIONS = 527;
inline constexpr std::uint32_t ERR_NOT_EMPTY = 528;
inline constexpr std::uint32_t ERR_NOT_PCDATA = 529;
inline constexpr std::uint32_t ERR_STANDALONE_NORMALIZED = 530;
inline constexpr std::uint32_t ERR_ROOT_NAME = 531;
inline constexpr std::uint32_t ERR_STANDALONE_BLANKS = 532;
inline constexpr std::uint32_t ERR_UNKNOWN_ATTRIBUTE = 533;
inline constexpr std::uint32_t ERR_UNKNOWN_ELEMENT = 534;
inline constexpr std::uint32_t ERR_UNKNOWN_ENTITY = 535;
inline constexpr std::uint32_t ERR_UNKNOWN_ID = 536;
inline constexpr std::uint32_t ERR_UNKNOWN_NOTATION = 537;

// Bound of the content texts in messages.
inline constexpr std::size_t CONTENT_TEXT_BOUND = 5000;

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

// --- reporting: domain 23, completed from the node (when not 0) when recorded ---
void report_valid(ParserCtxt& ctxt, NodeId node, std::uint32_t code, std::uint32_t level,
                  std::string message, OptText str1 = std::nullopt, OptText str2 = std::nullopt,
                  OptText str3 = std::nullopt, std::int32_t int1 = 0);
// --- reporting: domain 23, level 2, completed from the node when recorded ---
void err_valid_node(ParserCtxt& ctxt, NodeId node, std::uint32_t code, std::string message,
                    OptText str1 = std::nullopt, OptText str2 = std::nullopt,
                    OptText str3 = std::nullopt);

// --- element content (at each end tag of a validating parse) ---
bool validate_one_element(ParserCtxt& ctxt, NodeId node);
// Builds the automaton of a content model from `from`; the end state, 0 on failure.
std::uint32_t build_a_content_model(ParserCtxt& ctxt, regexp::Automata& am, std::uint32_t from,
                                    const ElementContent* content, std::string_view element);
// 1 valid, 0 invalid (reported), -1 the model cannot be used.
std::int32_t validate_element_content(ParserCtxt& ctxt, NodeId first_child, bool external,
                                      const ElementDecl& decl, NodeId element);
bool validate_mixed_content(ParserCtxt& ctxt, NodeId element, std::string_view name,
                            const ElementContent* content);
bool validate_required_attributes(ParserCtxt& ctxt, NodeId element, std::string_view name,
                                  std::span<const tree::AttrRef> attributes);
// Text forms for messages, stopping near `bound` bytes.
void snprintf_element_content(std::string& buf, std::size_t bound, const ElementContent* content,
                              bool enclose);
void snprintf_elements(std::string& buf, std::size_t bound, const Document& doc, NodeId first,
                       bool enclose);

// --- attribute and namespace values (as an element starts) ---
bool validate_one_attribute(ParserCtxt& ctxt, NodeId element, NodeId attr, std::string_view value);
bool validate_one_namespace(ParserCtxt& ctxt, NodeId element, OptText element_prefix, NsId ns,
                            std::string_view value);
bool validate_attribute_value2(ParserCtxt& ctxt, std::string_view name, std::uint32_t value_type,
                               std::string_view value);
std::optional<std::string> valid_ctxt_normalize_attribute_value(ParserCtxt& ctxt, NodeId element,
                                                                std::string_view name,
                                                                OptText prefix,
                                                                std::string_view value);
// Cuts at every run of blanks; a leading run gives an empty first piece.
std::vector<std::string_view> blank_separated(std::string_view text);

// --- the document as a whole ---
bool validate_root(ParserCtxt& ctxt);
bool validate_dtd_final(ParserCtxt& ctxt);
bool validate_notation_use(ParserCtxt& ctxt, std::string_view name);
bool validate_document_final(ParserCtxt& ctxt);

// --- declarations, right after each is stored ---
bool validate_element_decl(ParserCtxt& ctxt, bool external, std::string_view name);
bool validate_attribute_decl(ParserCtxt& ctxt, bool external, std::uint32_t attribute);
std::uint32_t scan_id_attribute_decl(ParserCtxt& ctxt, bool external, std::string_view local,
                                     OptText prefix);

// --- IDs and references ---
bool add_id_safe(Document& doc, std::string_view value, NodeId attr);
bool add_id(ParserCtxt& ctxt, std::string_view value, NodeId attr);
bool remove_id(Document& doc, NodeId attr);
void add_ref(Document& doc, std::string_view value, NodeId attr);
bool is_id(const Document& doc, NodeId element, NodeId attr);
bool is_ref(const Document& doc, NodeId element, NodeId attr);

}  // namespace tovik_xml::valid
