#include <tovik_sdk_validator/validator.hpp>

namespace tovik_sdk_validator {

namespace core = tovik_validation_core;

Document Document::make(std::string bytes) {
    Document d;
    d.kind = core::detect_kind(bytes);
    if (d.kind == core::DocumentKind::Xml) d.invoice = bytes;
    if (d.kind == core::DocumentKind::Pdf) d.invoice = tovik_validation::embedded_invoice(bytes);
    d.bytes = std::move(bytes);
    return d;
}

Document Document::with_invoice(std::string bytes, std::string invoice) {
    Document d;
    d.kind = core::detect_kind(bytes);
    d.bytes = std::move(bytes);
    d.invoice = std::move(invoice);
    return d;
}

std::uint32_t pack_options(report::Lang lang, bool check_pdfa, bool with_rules) {
    return (lang == report::Lang::English ? 1u : 0u) | (check_pdfa ? 1u << 8 : 0u) |
           (with_rules ? 1u << 16 : 0u);
}

Validator::Validator(tovik_validation::SchemaValidator pipeline) : pipeline_(std::move(pipeline)) {}

Validator Validator::make() { return Validator(tovik_validation::SchemaValidator::make()); }

report::Report Validator::validate(const Document& document, std::uint32_t options) {
    const report::Lang lang = (options & 0xFFu) == 1 ? report::Lang::English : report::Lang::German;
    const bool check_pdfa = ((options >> 8) & 0xFFu) != 0;
    const bool with_rules = ((options >> 16) & 0xFFu) != 0;
    core::Document doc;
    doc.bytes = document.bytes;
    doc.kind = document.kind;
    doc.xml = document.invoice;
    return shape(pipeline_.validate_with(doc, check_pdfa, with_rules), lang);
}

}  // namespace tovik_sdk_validator
