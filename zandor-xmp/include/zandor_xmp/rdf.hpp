#pragma once

// The RDF reader: the property elements of an XMP packet's rdf:RDF element as
// XMP nodes.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <tovik_xmltree/tree.hpp>
#include <zandor_xmp/meta.hpp>

namespace zandor_xmp::rdf {

struct Built {
    std::vector<XmpNode> properties;
    std::optional<std::string> packet_header;
};

std::expected<Built, XmpError> build(const tovik_xmltree::Document& document);
std::expected<void, XmpError> collect_description(tovik_xmltree::Node description,
                                                  std::vector<XmpNode>& out, int depth = 0);
std::expected<XmpNode, XmpError> property_element(tovik_xmltree::Node element, int depth = 0);
XmpNode collapse_rdf_value(XmpNode node);
std::string prefix_for(tovik_xmltree::Node element, std::optional<std::string_view> namespace_uri);

}  // namespace zandor_xmp::rdf
