#pragma once

// The readers of schema components. They call each other following the
// nesting of the schema document; every one takes the reader context and a
// schema-document node as (document id, node id), creates components through
// the store, reports through the reporters and goes on after an error. This
// header holds what they share and brings in each reader module.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tovik_xsd/schema_processor/ctxt.hpp"

namespace tovik_xsd::schema_processor {

using ctxt::SchemaParserCtxt;
using schemas_internals::SchemaItemRef;

// Enters one level of component nesting; false (after a report at the node) past the limit.
bool enter_nesting(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
void leave_nesting(SchemaParserCtxt& ctxt);

}  // namespace tovik_xsd::schema_processor

#include "schema_processor/parse_attr.hpp"
#include "schema_processor/parse_complex.hpp"
#include "schema_processor/parse_decl.hpp"
#include "schema_processor/parse_group.hpp"
#include "schema_processor/parse_simple.hpp"
