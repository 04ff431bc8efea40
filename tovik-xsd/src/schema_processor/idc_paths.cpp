#include "schema_processor/idc_paths.hpp"

#include <tovik_xml/error.hpp>
#include <tovik_xml/pattern.hpp>

namespace tovik_xsd::schema_processor::idc_paths {

std::optional<std::shared_ptr<tovik_xml::pattern::Pattern>> compile_idc_path(
    std::string_view xpath, bool field,
    const std::vector<std::pair<tovik_xml::dict::Name, tovik_xml::dict::Name>>& namespaces) {
    std::vector<tovik_xml::pattern::NsBinding> bindings;
    bindings.reserve(namespaces.size());
    for (const auto& [uri, prefix] : namespaces) {
        tovik_xml::pattern::NsBinding b;
        b.ns = uri ? uri.str() : std::string();  // an undeclaration has an empty name
        if (prefix) b.prefix = prefix.str();
        bindings.push_back(std::move(b));
    }
    // The compiler's own records are not passed on: the reader reports the failure once.
    tovik_xml::error::ErrorCollector dropped;
    auto pattern = tovik_xml::pattern::pattern_compile(xpath, nullptr, field, bindings, dropped);
    if (!pattern) return std::nullopt;
    return pattern;
}

}  // namespace tovik_xsd::schema_processor::idc_paths
