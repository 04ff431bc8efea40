#pragma once

// The instance validator: the document walk, the element and attribute steps
// and the identity constraints, all over one SchemaValidCtxt.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "schema_processor/valid_ctxt.hpp"

namespace tovik_xsd::schema_processor {

using ctxt::SchemaValidCtxt;
using schemas_internals::Name;

// Results of the element and attribute steps.
enum class VResult { Proceed, Invalid, Failure, Skip };

namespace validate_doc {
// 2 valid, 1 invalid, 0 internal failure.
inline constexpr int RUN_VALID = 2;
inline constexpr int RUN_INVALID = 1;
inline constexpr int RUN_FAILURE = 0;
// Validates the whole tree of `doc`, which the context keeps.
int validate_doc(SchemaValidCtxt& ctxt, std::unique_ptr<tovik_xml::tree::Document> doc);
void clear_valid_ctxt(SchemaValidCtxt& ctxt);

// The steps of one validation over the nodes of `ctxt.document` in document order, shared by
// the tree walk and the validation of the parser's events.
void start_run(SchemaValidCtxt& ctxt);
// The verdict (RUN_*) of a run that ended, or stopped on an internal failure.
int finish_run(SchemaValidCtxt& ctxt, bool failed);
// Whether the content of the current element is being skipped (a node met now is not validated).
bool skipping(const SchemaValidCtxt& ctxt);
enum class Step {
    Descend,  // the element is entered: its content follows, then `leave_element`
    Done,     // the element was validated and left; its content is not validated
    Failure
};
Step enter_element(SchemaValidCtxt& ctxt, tovik_xml::tree::NodeId node);
// A text or CDATA node of the current element.
void push_text(SchemaValidCtxt& ctxt, std::uint32_t kind, std::string_view text);
// A text node of the current element whose content is element-only, known to be whitespace or not.
void push_element_only_text(SchemaValidCtxt& ctxt, bool blank);
bool leave_element(SchemaValidCtxt& ctxt, tovik_xml::tree::NodeId node);
// Records the internal failure of meeting an entity reference node.
void entity_reference_failure(SchemaValidCtxt& ctxt);
}  // namespace validate_doc

namespace validate_events {
class EventValidator;
}  // namespace validate_events

namespace validate_elem {
bool validator_push_elem(SchemaValidCtxt& ctxt);
VResult validate_elem(SchemaValidCtxt& ctxt);
void v_push_text(SchemaValidCtxt& ctxt, std::uint32_t kind, std::string_view text);
// Whether text met now in the active element is only checked for being whitespace (element-only
// content, not nilled): then `v_push_element_only_text` does what `v_push_text` would.
bool only_blanks_matter(SchemaValidCtxt& ctxt);
void v_push_element_only_text(SchemaValidCtxt& ctxt, bool blank);
bool validator_pop_elem(SchemaValidCtxt& ctxt);
}  // namespace validate_elem

namespace validate_attrs {
void push_attribute(SchemaValidCtxt& ctxt, tovik_xml::tree::NodeId node, std::int32_t line,
                    Name local, Name ns, std::optional<std::string> value);
VResult validate_elem_decl(SchemaValidCtxt& ctxt);
// Invalid, or the type id (0 without an xsi:type record).
std::optional<std::uint32_t> process_xsi_type(SchemaValidCtxt& ctxt,
                                              std::optional<std::size_t> attr,
                                              std::uint32_t elem_decl);
void v_attributes_simple(SchemaValidCtxt& ctxt);
bool v_attributes_complex(SchemaValidCtxt& ctxt);
std::optional<std::size_t> first_meta(const SchemaValidCtxt& ctxt, std::uint32_t meta);
}  // namespace validate_attrs

namespace validate_idc {
void augment_idcs(SchemaValidCtxt& ctxt);
bool idc_register_matchers(SchemaValidCtxt& ctxt, std::uint32_t elem_decl);
// The number of field matches, or none on internal failure.
std::optional<int> xpath_evaluate(SchemaValidCtxt& ctxt, bool attribute);
bool xpath_process_history(SchemaValidCtxt& ctxt, std::int32_t depth);
void pop_streams(SchemaValidCtxt& ctxt);
bool idc_fill_node_tables(SchemaValidCtxt& ctxt, std::size_t elem);
bool check_cvc_idc_keyref(SchemaValidCtxt& ctxt);
bool bubble_idc_node_tables(SchemaValidCtxt& ctxt);
}  // namespace validate_idc

namespace assemble {
enum class AssembleResult { Continue, Error, Failure };
AssembleResult assemble_by_xsi(SchemaValidCtxt& ctxt);
// Makes the context's schema reader (named "*", sharing the schema's dictionary) once.
void create_pctxt_on_vctxt(SchemaValidCtxt& ctxt);
std::pair<std::string_view, std::string_view> next_token(std::string_view text);
}  // namespace assemble

}  // namespace tovik_xsd::schema_processor
