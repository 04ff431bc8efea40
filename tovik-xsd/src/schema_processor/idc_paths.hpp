#pragma once

// Compilation of identity-constraint selectors and fields into streaming patterns.

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <tovik_xml/dict.hpp>

#include "tovik_xsd/schemas_internals.hpp"

namespace tovik_xsd::schema_processor::idc_paths {

// The compiled path, or none when the expression does not compile. `namespaces` holds the
// (namespace name, prefix) pairs in scope, nearest first.
std::optional<std::shared_ptr<tovik_xml::pattern::Pattern>> compile_idc_path(
    std::string_view xpath, bool field,
    const std::vector<std::pair<tovik_xml::dict::Name, tovik_xml::dict::Name>>& namespaces);

}  // namespace tovik_xsd::schema_processor::idc_paths
