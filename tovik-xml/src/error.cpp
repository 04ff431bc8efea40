#include "tovik_xml/error.hpp"

#include "tovik_xml/tree.hpp"

namespace tovik_xml::error {

void update_from_node(XmlError& record, const tree::Document& doc, std::uint32_t node) {
    tree::NodeId e = tree::element_parent(doc, node);
    const tree::Node& rec = doc.node(e);
    bool is_element = rec.kind == tree::ELEMENT_NODE;
    if (is_element) {
        record.node_name = rec.name ? std::optional<std::string>(rec.name.str()) : std::nullopt;
    }
    if (!record.file) record.file = doc.url;
    if (record.line == 0) {
        if (is_element && rec.line != 0) {
            record.line = static_cast<std::int32_t>(rec.line);
        } else if (auto line = doc.line_no(e)) {
            record.line = static_cast<std::int32_t>(*line);
        } else {
            record.line = -1;
        }
    }
}

}  // namespace tovik_xml::error
