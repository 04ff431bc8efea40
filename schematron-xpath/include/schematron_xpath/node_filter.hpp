#pragma once

// Small tests over the node arena that callers use to filter lists of nodes:
// element children for the Schematron reader, outermost() and key() for the
// function library.

#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include <schematron_xml/document.hpp>

namespace schematron_xpath::node_filter {

using schematron_xml::Document;
using schematron_xml::NodeId;

// One entry of a key index: a node the key's match selected and its key values.
struct KeyEntry {
    NodeId node = 0;
    std::vector<std::string> values;
};

// The element nodes of the list, in input order.
std::vector<NodeId> keep_element_ids(const Document& doc, std::span<const NodeId> ids);

// Whether no proper ancestor of the node (parent, its parent, ... up to a node
// without parent; an attribute's first ancestor is its element) is in the set.
bool no_ancestor_in_set(const Document& doc, const std::unordered_set<NodeId>& set, NodeId node);

// Whether some value of the entry equals some search value byte for byte, and
// the entry's node is the top node or lies below it.
bool key_entry_matches(std::span<const std::string> search, NodeId top, const Document& doc,
                       const KeyEntry& entry);

}  // namespace schematron_xpath::node_filter
