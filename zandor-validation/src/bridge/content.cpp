#include "content.hpp"

#include <algorithm>

namespace zandor_validation::bridge {

ResourcesHandler ResourcesHandler::extended(const ResourcesHandler& parent, DictPtr resources) {
    if (!resources) resources = std::make_shared<const CosDict>();
    return {parent.document, parent.page_resources, std::move(resources), false};
}

namespace {

constexpr std::string_view DEVICE_SPACES[] = {"DeviceGray", "DeviceRGB", "DeviceCMYK", "Pattern"};

}  // namespace

std::optional<CsNode> cs_from_value(const Doc& document, const CosValue& value,
                                    const ResourcesHandler*, const DictPtr& resources, int,
                                    int depth) {
    if (depth > 8) return std::nullopt;
    const CosValue v = document->resolve(value);
    if (const CosName* name = v.as_name()) {
        const std::string text = name->as_string();
        for (std::string_view device : DEVICE_SPACES)
            if (text == device) return CsNode{text, v};
        if (resources)
            if (DictPtr spaces = dict_entry(*document, *resources, "ColorSpace"))
                if (const CosValue* named = spaces->get(text))
                    return cs_from_value(document, *named, nullptr, nullptr, 0, depth + 1);
        return std::nullopt;
    }
    if (const CosArray* array = v.as_array(); array && !array->empty())
        if (const CosValue r_ = document->resolve(array->front());
            const CosName* family = r_.as_name())
            return CsNode{family->as_string(), v};
    return std::nullopt;
}

ModelHandle cs_model_gs(const Doc&, const CsNode& node, const ResourcesHandler&, const CsPaint*,
                        int) {
    static const std::string_view TYPES[][2] = {
        {"DeviceGray", "PDDeviceGray"},
        {"DeviceRGB", "PDDeviceRGB"},
        {"DeviceCMYK", "PDDeviceCMYK"},
        {"Pattern", "PDPattern"},
        {"ICCBased", "PDICCBased"},
        {"Indexed", "PDIndexed"},
        {"Separation", "PDSeparation"},
        {"DeviceN", "PDDeviceN"},
        {"CalGray", "PDCalGray"},
        {"CalRGB", "PDCalRGB"},
        {"Lab", "PDLab"},
        {"TilingPattern", "PDTilingPattern"},
        {"ShadingPattern", "PDShadingPattern"},
    };
    std::string_view type = "PDColorSpace";
    for (const auto& row : TYPES)
        if (node.family == row[0]) type = row[1];
    return std::make_shared<GfGeneric>(type, GfGeneric::Properties{}, GfGeneric::LinkList{},
                                       take_counter_id());
}

GfGeneric::GfGeneric(std::string_view type, Properties properties, LinkList links, std::uint64_t id)
    : type_(type), properties_(std::move(properties)), links_(std::move(links)), id_(id) {
    for (const auto& link : links_) names_.push_back(link.first);
}

Prop GfGeneric::property(std::string_view name) const {
    for (const auto& [n, v] : properties_)
        if (n == name) return v;
    return std::nullopt;
}

Links GfGeneric::linked(std::string_view name) const {
    for (const auto& [n, children] : links_)
        if (n == name) return children;
    return {};
}

Prop GfNamed::property(std::string_view name) const {
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text_.data()), text_.size());
    if (type_ == "CosUnicodeName") {
        if (name == "isValidUtf8") {
            bool valid = false;
            utf8_repaired(bytes, &valid);
            return boolean(valid);
        }
        if (name == "unicodeValue") return str(utf8_repaired(bytes));
    }
    if (name == "internalRepresentation") return str(latin1(bytes));
    return std::nullopt;
}

std::string GfNamed::context_fragment() const {
    return "/" +
           latin1(std::span(reinterpret_cast<const std::uint8_t*>(text_.data()), text_.size()));
}

}  // namespace zandor_validation::bridge
