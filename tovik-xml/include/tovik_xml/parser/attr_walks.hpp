// Read-only walks over the attributes and namespace declarations of a parsed document, for the
// schema reader.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <tovik_xml/dict.hpp>
#include <tovik_xml/tree.hpp>

namespace tovik_xml::parser::attr_walks {

// The attribute chain from `first` on (0 gives the empty list).
std::vector<tree::NodeId> attribute_ids(const tree::Document& doc, tree::NodeId first);
// The attributes of the chain that may not stand on a schema element.
std::vector<tree::NodeId> illegal_attribute_ids(const tree::Document& doc, tree::NodeId first,
                                                const std::vector<std::string>& allowed);
// In the XML Schema namespace: illegal. In another namespace: allowed. Without one: allowed
// exactly when the local name is among `allowed`.
bool is_illegal_attribute(const tree::Document& doc, const std::vector<std::string>& allowed,
                          tree::NodeId attr);
// (namespace name, prefix) of each declaration, in order; absent texts stay null.
std::vector<std::pair<dict::Name, dict::Name>> namespace_pairs(const tree::Document& doc,
                                                               std::vector<tree::NsId> ids);

}  // namespace tovik_xml::parser::attr_walks
