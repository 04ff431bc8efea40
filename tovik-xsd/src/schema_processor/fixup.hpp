#pragma once

// The schema construction: the driver and its fixup stages over the
// components that the reader created. One namespace per stage family; the
// stages run in the fixed order of `fixup::fixup_components`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "tovik_xsd/datatypes.hpp"
#include "tovik_xsd/schema_processor/ctxt.hpp"

namespace tovik_xsd::schema_processor {

using ctxt::SchemaParserCtxt;
using namespace schemas_internals;

// Result of a construction step: success, error (violations reported) or failure (an internal
// error was reported).
enum class Outcome { Success, Error, Failure };

// Derivation subsets.
inline constexpr std::uint32_t SUBSET_RESTRICTION = 1;
inline constexpr std::uint32_t SUBSET_EXTENSION = 2;

namespace fixup {
// The whole construction; the compiled schema, or none when any error was counted.
std::shared_ptr<Schema> parse(SchemaParserCtxt& ctxt);
// The fixup pass over the pending list; true when an internal error stopped it.
bool fixup_components(SchemaParserCtxt& ctxt, std::uint32_t root_bucket);
void add_components(SchemaParserCtxt& ctxt, std::uint32_t bucket);
void check_src_redefine_first(SchemaParserCtxt& ctxt);
void check_src_redefine_second(SchemaParserCtxt& ctxt);
std::shared_ptr<Schema> finish(SchemaParserCtxt& ctxt);
}  // namespace fixup

namespace queries {
bool is_type_not_fixed(const Schema& s, std::uint32_t type);
// Treated as complex: kind complex or anyType. Treated as simple: kind simple, or built-in
// other than anyType.
bool is_complex(const Schema& s, std::uint32_t type);
bool is_simple(const Schema& s, std::uint32_t type);
bool is_builtin(const Schema& s, std::uint32_t type);
bool is_anytype(const Schema& s, std::uint32_t type);
bool is_any_simple_type(const Schema& s, std::uint32_t type);
std::uint32_t base_of(const Schema& s, std::uint32_t type);
bool is_particle_emptiable(const Schema& s, std::uint32_t particle);
bool get_particle_emptiable(const Schema& s, std::uint32_t particle);
bool is_derived_from_builtin_type(const Schema& s, std::uint32_t type, std::uint32_t number);
// The member types of a union, taken from the nearest simple type on its base chain that lists
// any.
const std::vector<SchemaItemRef>* union_members(const Schema& s, std::uint32_t type);
// The primitive type: the first type on the chain (itself first) with the built-in primitive
// flag, or anySimpleType; 0 when the chain ends first.
std::uint32_t primitive_type(const Schema& s, std::uint32_t type);
std::vector<std::uint32_t> group_particles(const Schema& s, std::uint32_t group);
}  // namespace queries

namespace resolve {
void resolve_type_references(SchemaParserCtxt& ctxt, std::uint32_t type);
void resolve_union_member_types(SchemaParserCtxt& ctxt, std::uint32_t type);
void resolve_element_references(SchemaParserCtxt& ctxt, std::uint32_t elem);
bool resolve_attr_type_references(SchemaParserCtxt& ctxt, std::uint32_t attr);
bool resolve_attr_use_references(SchemaParserCtxt& ctxt, std::uint32_t use);
bool resolve_attr_use_prohib_references(SchemaParserCtxt& ctxt, std::uint32_t prohib);
bool resolve_attr_group_references(SchemaParserCtxt& ctxt, std::uint32_t qref);
void resolve_model_group_particle_references(SchemaParserCtxt& ctxt, std::uint32_t group);
void resolve_idc_key_references(SchemaParserCtxt& ctxt, std::uint32_t idc);

bool check_attr_props_correct(SchemaParserCtxt& ctxt, std::uint32_t attr);
bool check_attr_use_props_correct(SchemaParserCtxt& ctxt, std::uint32_t use);
bool check_elem_props_correct(SchemaParserCtxt& ctxt, std::uint32_t elem);
std::uint32_t check_subst_group_circular(Schema& s, std::uint32_t e, std::uint32_t a);
void check_elem_subst_group(SchemaParserCtxt& ctxt, std::uint32_t elem);
}  // namespace resolve

namespace fixup_types {
Outcome fixup_simple_type_stage_one(SchemaParserCtxt& ctxt, std::uint32_t type);
Outcome fixup_simple_type_stage_two(SchemaParserCtxt& ctxt, std::uint32_t type);
Outcome stage_two_body(SchemaParserCtxt& ctxt, std::uint32_t type);
bool type_fixup(SchemaParserCtxt& ctxt, std::uint32_t type);
Outcome fixup_complex_type(SchemaParserCtxt& ctxt, std::uint32_t type);
void internal_fixup_err(SchemaParserCtxt& ctxt, std::uint32_t type, std::string_view text);
}  // namespace fixup_types

namespace check_simple {
Outcome check_st_props_correct(SchemaParserCtxt& ctxt, std::uint32_t type);
Outcome check_cos_st_restricts(SchemaParserCtxt& ctxt, std::uint32_t type);
// false when D is validly derived from B.
bool check_cos_st_derived_ok(error::AbstractCtxt& ctxt, std::uint32_t d, std::uint32_t b,
                             std::uint32_t subset);
bool check_type_def_circular_internal(SchemaParserCtxt& ctxt, std::uint32_t type,
                                      std::uint32_t ancestor);
bool check_union_type_def_circular(SchemaParserCtxt& ctxt, std::uint32_t type);
}  // namespace check_simple

namespace check_complex {
Outcome check_src_ct(SchemaParserCtxt& ctxt, std::uint32_t type);
Outcome check_ct_component(SchemaParserCtxt& ctxt, std::uint32_t type);
// 0 when D is validly derived from B.
int check_cos_derived_ok(error::AbstractCtxt& ctxt, std::uint32_t d, std::uint32_t b,
                         std::uint32_t subset);
struct DefaultResult {
    std::optional<datatypes::ValueList> value;
    int code = 0;  // 0 success, else the error code (7001 internal)
};
// Duplicate attribute uses and a second ID attribute are reported and removed (last first).
void check_attr_list_duplicates(SchemaParserCtxt& ctxt, std::vector<SchemaItemRef>& list,
                                NodeRef node, SchemaItemRef owner);
DefaultResult parse_check_cos_valid_default(SchemaParserCtxt& ctxt, NodeRef node,
                                            std::uint32_t type, std::string_view value);
}  // namespace check_complex

namespace check_facets {
// true when a facet check failed internally or reported an error.
bool check_facet_values(SchemaParserCtxt& ctxt, std::uint32_t type);
bool check_facet(SchemaParserCtxt& ctxt, std::uint32_t facet, std::uint32_t type);
bool derive_and_validate_facets(SchemaParserCtxt& ctxt, std::uint32_t type);
}  // namespace check_facets

namespace wildcard {
inline constexpr std::uint32_t UNION_NOT_EXPRESSIBLE = 1794;
inline constexpr std::uint32_t INTERSECTION_NOT_EXPRESSIBLE = 1793;
std::uint32_t union_wildcards(SchemaParserCtxt& ctxt, std::uint32_t w, std::uint32_t o);
std::uint32_t intersect_wildcards(SchemaParserCtxt& ctxt, std::uint32_t w, std::uint32_t o);
void clone_ns_constraints(Schema& s, std::uint32_t dest, std::uint32_t src);
bool check_cos_ns_subset(const Schema& s, std::uint32_t sub, std::uint32_t super);
bool check_cvc_wildcard_namespace(const Schema& s, std::uint32_t w, const Name& ns);
}  // namespace wildcard

namespace fixup_groups {
Outcome expand_attribute_group_refs(SchemaParserCtxt& ctxt, SchemaItemRef owner,
                                    bool collect_prohibs);
void check_ag_props_correct(SchemaParserCtxt& ctxt, std::uint32_t group);
void check_group_def_circular(SchemaParserCtxt& ctxt, std::uint32_t def);
void check_attr_group_circular(SchemaParserCtxt& ctxt, std::uint32_t group);
}  // namespace fixup_groups

namespace attr_use {
enum class Action { Derive, Redefine };
Outcome fixup_type_attribute_uses(SchemaParserCtxt& ctxt, std::uint32_t type);
void check_derivation_ok_restriction_2to4(SchemaParserCtxt& ctxt, Action action, SchemaItemRef item,
                                          SchemaItemRef base);
}  // namespace attr_use

namespace content_model {
// The content models of one schema, built together: the work they may take
// between them, and each automaton by the particle it comes from, so that
// types with one content share one automaton.
class SchemaModels {
  public:
    SchemaModels();
    ~SchemaModels();
    void build(SchemaParserCtxt& ctxt, std::uint32_t type);

  private:
    struct State;
    std::unique_ptr<State> state_;
};
}  // namespace content_model

}  // namespace tovik_xsd::schema_processor
