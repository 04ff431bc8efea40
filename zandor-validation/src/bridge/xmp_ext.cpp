// The extension-schema description of an XMP packet as model objects: the
// container, schema definitions, property and value-type descriptions and
// the fields of value types.

#include <zandor_xmp/namespaces.hpp>

#include "bridge.hpp"

namespace zandor_validation::bridge::xmp_ext {

namespace {

using zandor_xmp::ArrayKind;
using zandor_xmp::XmpNode;
using zandor_xmp::schemas::ValidatorsContainer;
namespace ns = zandor_xmp::ns;

// The value types known for PDF/A-1 and for PDF/A-2 and -3.
struct Containers {
    ValidatorsContainer pdfa1;
    ValidatorsContainer pdfa2_3;
};
using ContainersPtr = std::shared_ptr<const Containers>;

const std::vector<XmpNode>* children(const XmpNode& node) {
    if (const auto* a = node.array()) return &a->items;
    if (const auto* s = node.structure()) return &s->fields;
    return nullptr;
}

const XmpNode* child(const XmpNode& node, std::string_view namespace_uri, std::string_view name) {
    if (const auto* list = children(node))
        for (const XmpNode& c : *list)
            if (c.namespace_uri == namespace_uri && c.name == name) return &c;
    return nullptr;
}

Value child_prefix(const XmpNode& node, std::string_view namespace_uri, std::string_view name) {
    const XmpNode* c = child(node, namespace_uri, name);
    return c ? str(c->prefix) : Value::null();
}

Value valid_text(const XmpNode& node, std::string_view namespace_uri, std::string_view name) {
    const XmpNode* c = child(node, namespace_uri, name);
    return boolean(!c || c->is_textual());
}

Value valid_seq(const XmpNode& node, std::string_view namespace_uri, std::string_view name) {
    const XmpNode* c = child(node, namespace_uri, name);
    if (!c) return boolean(true);
    const auto* a = c->array();
    return boolean(a && (a->kind == ArrayKind::Seq || a->kind == ArrayKind::Alt));
}

Value undefined_fields(const XmpNode& node, std::string_view namespace_uri,
                       std::span<const std::string_view> defined) {
    if (const auto* list = children(node))
        for (const XmpNode& c : *list) {
            if (c.namespace_uri != namespace_uri) return boolean(true);
            if (std::find(defined.begin(), defined.end(), c.name) == defined.end())
                return boolean(true);
        }
    return boolean(false);
}

bool value_type_defined(const XmpNode& node, std::string_view namespace_uri,
                        const Containers& containers) {
    const auto* list = children(node);
    if (!list || list->empty()) return true;
    const XmpNode* c = child(node, namespace_uri, "valueType");
    if (!c) return true;
    const std::string text = c->text() ? *c->text() : std::string();
    const ValidatorsContainer& container =
        FLAVOUR_PART == 1 ? containers.pdfa1 : containers.pdfa2_3;
    return container.is_known_type(text);
}

// A property answered by one of the four recurring questions.
enum class Ask { Prefix, Text, Seq };
struct Question {
    std::string_view property;
    Ask ask;
    std::string_view child;
};

// One description class: its type, namespace, questions and defined names.
struct Description {
    std::string_view type;
    std::string_view namespace_uri;
    std::span<const Question> questions;
    std::span<const std::string_view> defined;
    bool value_type_question = false;
    bool category = false;
};

constexpr Question SCHEMA_QUESTIONS[] = {
    {"namespaceURIPrefix", Ask::Prefix, "namespaceURI"},
    {"prefixPrefix", Ask::Prefix, "prefix"},
    {"propertyPrefix", Ask::Prefix, "property"},
    {"schemaPrefix", Ask::Prefix, "schema"},
    {"valueTypePrefix", Ask::Prefix, "valueType"},
    {"isNamespaceURIValidURI", Ask::Text, "namespaceURI"},
    {"isPrefixValidText", Ask::Text, "prefix"},
    {"isSchemaValidText", Ask::Text, "schema"},
    {"isPropertyValidSeq", Ask::Seq, "property"},
    {"isValueTypeValidSeq", Ask::Seq, "valueType"},
};
constexpr std::string_view SCHEMA_DEFINED[] = {"namespaceURI", "prefix", "property", "schema",
                                               "valueType"};
constexpr Question PROPERTY_QUESTIONS[] = {
    {"namePrefix", Ask::Prefix, "name"},
    {"categoryPrefix", Ask::Prefix, "category"},
    {"valueTypePrefix", Ask::Prefix, "valueType"},
    {"descriptionPrefix", Ask::Prefix, "description"},
    {"isNameValidText", Ask::Text, "name"},
    {"isCategoryValidText", Ask::Text, "category"},
    {"isValueTypeValidText", Ask::Text, "valueType"},
    {"isDescriptionValidText", Ask::Text, "description"},
};
constexpr std::string_view PROPERTY_DEFINED[] = {"name", "category", "valueType", "description"};
constexpr Question VALUE_TYPE_QUESTIONS[] = {
    {"typePrefix", Ask::Prefix, "type"},
    {"fieldPrefix", Ask::Prefix, "field"},
    {"prefixPrefix", Ask::Prefix, "prefix"},
    {"descriptionPrefix", Ask::Prefix, "description"},
    {"namespaceURIPrefix", Ask::Prefix, "namespaceURI"},
    {"isTypeValidText", Ask::Text, "type"},
    {"isPrefixValidText", Ask::Text, "prefix"},
    {"isDescriptionValidText", Ask::Text, "description"},
    {"isNamespaceURIValidURI", Ask::Text, "namespaceURI"},
    {"isFieldValidSeq", Ask::Seq, "field"},
};
constexpr std::string_view VALUE_TYPE_DEFINED[] = {"type", "field", "prefix", "description",
                                                   "namespaceURI"};
constexpr Question FIELD_QUESTIONS[] = {
    {"namePrefix", Ask::Prefix, "name"},
    {"valueTypePrefix", Ask::Prefix, "valueType"},
    {"descriptionPrefix", Ask::Prefix, "description"},
    {"isNameValidText", Ask::Text, "name"},
    {"isValueTypeValidText", Ask::Text, "valueType"},
    {"isDescriptionValidText", Ask::Text, "description"},
};
constexpr std::string_view FIELD_DEFINED[] = {"name", "valueType", "description"};

constexpr Description SCHEMA{"ExtensionSchemaDefinition", ns::PDFA_SCHEMA, SCHEMA_QUESTIONS,
                             SCHEMA_DEFINED};
constexpr Description PROPERTY{
    "ExtensionSchemaProperty", ns::PDFA_PROPERTY, PROPERTY_QUESTIONS, PROPERTY_DEFINED, true, true};
constexpr Description VALUE_TYPE{"ExtensionSchemaValueType", ns::PDFA_TYPE, VALUE_TYPE_QUESTIONS,
                                 VALUE_TYPE_DEFINED};
constexpr Description FIELD{"ExtensionSchemaField", ns::PDFA_FIELD, FIELD_QUESTIONS, FIELD_DEFINED,
                            true};

constexpr LinkNames<2> SCHEMA_LINKS = {"ExtensionSchemaProperties", "ExtensionSchemaValueTypes"};
constexpr LinkNames<1> VALUE_TYPE_LINKS = {"ExtensionSchemaFields"};

class GfDescription final : public ModelObject {
  public:
    GfDescription(const Description& kind, XmpNode node, ContainersPtr containers)
        : kind_(kind), node_(std::move(node)), containers_(std::move(containers)) {}
    std::string_view type_name() const override { return kind_.type; }
    Prop property(std::string_view name) const override {
        for (const Question& q : kind_.questions) {
            if (name != q.property) continue;
            switch (q.ask) {
                case Ask::Prefix:
                    return child_prefix(node_, kind_.namespace_uri, q.child);
                case Ask::Text:
                    return valid_text(node_, kind_.namespace_uri, q.child);
                case Ask::Seq:
                    return valid_seq(node_, kind_.namespace_uri, q.child);
            }
        }
        if (name == "containsUndefinedFields")
            return undefined_fields(node_, kind_.namespace_uri, kind_.defined);
        if (name == "isValueTypeDefined" && kind_.value_type_question)
            return boolean(value_type_defined(node_, kind_.namespace_uri, *containers_));
        if (name == "category" && kind_.category) {
            const XmpNode* c = child(node_, kind_.namespace_uri, "category");
            return c && c->text() ? str(*c->text()) : Value::null();
        }
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        if (&kind_ == &SCHEMA) {
            if (name == "ExtensionSchemaProperties") return items("property", PROPERTY);
            if (name == "ExtensionSchemaValueTypes") return items("valueType", VALUE_TYPE);
        }
        if (&kind_ == &VALUE_TYPE && name == "ExtensionSchemaFields") return items("field", FIELD);
        return {};
    }
    std::span<const std::string_view> link_names() const override {
        if (&kind_ == &SCHEMA) return SCHEMA_LINKS;
        if (&kind_ == &VALUE_TYPE) return VALUE_TYPE_LINKS;
        return {};
    }
    std::uint64_t id() const override { return id_; }

  private:
    Links items(std::string_view child_name, const Description& kind) const {
        Links out;
        const XmpNode* c = child(node_, kind_.namespace_uri, child_name);
        if (const auto* a = c ? c->array() : nullptr)
            for (const XmpNode& item : a->items)
                out.push_back(std::make_shared<GfDescription>(kind, item.clone(), containers_));
        return out;
    }

    const Description& kind_;
    XmpNode node_;
    ContainersPtr containers_;
    std::uint64_t id_ = take_counter_id();
};

ContainersPtr schema_containers(const XmpNode& schema, const ExtensionMaps& maps) {
    const XmpNode* uri = child(schema, ns::PDFA_SCHEMA, "namespaceURI");
    const std::string* schema_ns = uri ? uri->text() : nullptr;
    auto pick = [&](const auto& map) {
        if (schema_ns)
            if (auto it = map.find(*schema_ns); it != map.end()) return it->second.container();
        return ValidatorsContainer::base_types();
    };
    return std::make_shared<const Containers>(Containers{pick(maps.pdfa1), pick(maps.pdfa2_3)});
}

constexpr LinkNames<1> CONTAINER_LINKS = {"ExtensionSchemaDefinitions"};

class GfExtensionSchemasContainer final : public ModelObject {
  public:
    GfExtensionSchemasContainer(XmpNode node, std::shared_ptr<const ExtensionMaps> maps)
        : node_(std::move(node)), maps_(std::move(maps)) {}
    std::string_view type_name() const override { return "ExtensionSchemasContainer"; }
    Prop property(std::string_view name) const override {
        if (name == "prefix") return str(node_.prefix);
        if (name == "isValidBag") {
            const auto* a = node_.array();
            return boolean(a && a->kind == ArrayKind::Bag);
        }
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        Links out;
        if (name == "ExtensionSchemaDefinitions")
            if (const auto* a = node_.array())
                for (const XmpNode& item : a->items)
                    out.push_back(std::make_shared<GfDescription>(SCHEMA, item.clone(),
                                                                  schema_containers(item, *maps_)));
        return out;
    }
    std::span<const std::string_view> link_names() const override { return CONTAINER_LINKS; }
    std::uint64_t id() const override { return id_; }

  private:
    XmpNode node_;
    std::shared_ptr<const ExtensionMaps> maps_;
    std::uint64_t id_ = take_counter_id();
};

}  // namespace

ModelHandle schemas_container(XmpNode node, std::shared_ptr<const ExtensionMaps> maps) {
    return std::make_shared<GfExtensionSchemasContainer>(std::move(node), std::move(maps));
}

}  // namespace zandor_validation::bridge::xmp_ext
