#include <tovik_format_cii.hpp>

namespace tovik_format_cii {

namespace {
constexpr std::string_view RSM_NS = "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";
}  // namespace

const SyntaxBinding* detect(tovik_xmltree::Node element) {
    if (element.is_null() || !element.is_element()) return nullptr;
    if (element.local_name() == "CrossIndustryInvoice" && element.namespace_uri() == RSM_NS)
        return &CrossIndustryInvoice::instance();
    return nullptr;
}

}  // namespace tovik_format_cii
