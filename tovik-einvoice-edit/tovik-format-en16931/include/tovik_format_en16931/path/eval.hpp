#pragma once

// Building blocks of path evaluation.

#include <span>
#include <string_view>
#include <vector>

#include <tovik_format_en16931/path.hpp>

namespace tovik_format_en16931::path::eval {

// An element step applied to a list of nodes: the matching element children of
// every node in order, filtered by the comparisons, then the positions applied
// over the whole result.
std::vector<tovik_xmltree::Node> step_matches(const Step& step,
                                              std::span<const tovik_xmltree::Node> nodes,
                                              const KnownValues& known);

// The node is an element in that namespace with that local name.
bool elem_is(tovik_xmltree::Node node, std::string_view uri, std::string_view local);

}  // namespace tovik_format_en16931::path::eval
