#include <schematron_xpath/node_filter.hpp>

#include <algorithm>

namespace schematron_xpath::node_filter {

std::vector<NodeId> keep_element_ids(const Document& doc, std::span<const NodeId> ids) {
    std::vector<NodeId> out;
    for (NodeId id : ids) {
        if (doc.node(id).kind == schematron_xml::NodeKind::Element) out.push_back(id);
    }
    return out;
}

bool no_ancestor_in_set(const Document& doc, const std::unordered_set<NodeId>& set, NodeId node) {
    std::optional<NodeId> cur = doc.node(node).parent;
    if (!cur || set.empty()) return true;
    while (cur) {
        if (set.contains(*cur)) return false;
        cur = doc.node(*cur).parent;
    }
    return true;
}

bool key_entry_matches(std::span<const std::string> search, NodeId top, const Document& doc,
                       const KeyEntry& entry) {
    if (entry.values.empty() || search.empty()) return false;
    bool shared_value = std::any_of(entry.values.begin(), entry.values.end(), [&](const auto& v) {
        return std::find(search.begin(), search.end(), v) != search.end();
    });
    if (!shared_value) return false;
    if (entry.node == top) return true;
    for (std::optional<NodeId> cur = doc.node(entry.node).parent; cur;
         cur = doc.node(*cur).parent) {
        if (*cur == top) return true;
    }
    return false;
}

}  // namespace schematron_xpath::node_filter
