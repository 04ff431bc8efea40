#include "content.hpp"

#include <algorithm>

namespace zandor_validation::bridge {

ResourcesHandler ResourcesHandler::extended(const ResourcesHandler& parent, DictPtr resources) {
    if (!resources) resources = std::make_shared<const CosDict>();
    return {parent.document, parent.page_resources, std::move(resources), false};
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
