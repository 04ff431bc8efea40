#include <tovik_format_ubl.hpp>

namespace tovik_format_ubl {

namespace {
constexpr std::string_view INVOICE_NS = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
constexpr std::string_view CREDIT_NOTE_NS =
    "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";
}  // namespace

const SyntaxBinding* detect(tovik_xmltree::Node element) {
    if (element.is_null() || !element.is_element()) return nullptr;
    if (element.local_name() == "CreditNote" && element.namespace_uri() == CREDIT_NOTE_NS)
        return &CreditNote::instance();
    if (element.local_name() == "Invoice" && element.namespace_uri() == INVOICE_NS)
        return &Invoice::instance();
    return nullptr;
}

}  // namespace tovik_format_ubl
