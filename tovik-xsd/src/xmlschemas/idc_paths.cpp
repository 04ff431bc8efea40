#include "xmlschemas/idc_paths.hpp"

namespace tovik_xsd::xmlschemas::idc_paths {

std::optional<std::shared_ptr<tovik_xml::pattern::Pattern>> compile_idc_path(
    std::string_view xpath, bool,
    const std::vector<std::pair<tovik_xml::dict::Name, tovik_xml::dict::Name>>&) {
    // The streaming-pattern compiler is not part of this build yet: an expression is kept
    // without its compiled form, and only an empty one is refused.
    if (xpath.empty()) return std::nullopt;
    return std::shared_ptr<tovik_xml::pattern::Pattern>();
}

}  // namespace tovik_xsd::xmlschemas::idc_paths
