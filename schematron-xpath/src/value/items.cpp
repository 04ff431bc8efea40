// Items of sequences over the engine's XML tree: atomization and string values.

#include <type_traits>

#include <schematron_xml/document.hpp>
#include <schematron_xpath/value.hpp>

namespace schematron_xpath::value {

static_assert(std::is_same_v<NodeId, schematron_xml::NodeId>);
static_assert(std::is_same_v<SharedText, schematron_xml::SharedText>);

std::vector<Atomic> atomize(const schematron_xml::Document& doc, std::span<const XItem> items) {
    std::vector<Atomic> out;
    out.reserve(items.size());
    for (const XItem& item : items) {
        if (item.is_node()) {
            out.push_back(Atomic::untyped(doc.string_value_shared(item.node_id())));
        } else if (item.is_atomic()) {
            out.push_back(item.atomic_value());
        }
    }
    return out;
}

std::string string_of_item(const schematron_xml::Document& doc, const XItem& item) {
    if (item.is_node()) return doc.string_value(item.node_id());
    if (item.is_atomic()) return item.atomic_value().to_xpath_string();
    return {};
}

SharedText string_of_item_shared(const schematron_xml::Document& doc, const XItem& item) {
    if (item.is_node()) return doc.string_value_shared(item.node_id());
    if (item.is_atomic()) return item.atomic_value().to_xpath_string_shared();
    return make_shared_text("");
}

}  // namespace schematron_xpath::value
