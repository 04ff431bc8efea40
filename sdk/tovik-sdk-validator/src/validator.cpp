#include <tovik_sdk_validator/validator.hpp>

namespace tovik_sdk_validator {

namespace core = tovik_validation_core;

Document Document::make(std::string bytes) {
    Document d;
    d.kind = core::detect_kind(bytes);
    if (d.kind == core::DocumentKind::Xml) d.invoice = bytes;
    if (d.kind == core::DocumentKind::Pdf) {
        auto invoice = tovik_validation::embedded_invoice(bytes);
        if (invoice) {
            d.invoice = std::move(*invoice);
        } else if (invoice.error().kind != core::CauseKind::NoInvoice) {
            d.no_invoice = std::move(invoice.error());
        }
    }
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

Validator::Validator(tovik_validation::SchemaValidator pipeline) : pipeline_(std::move(pipeline)) {}

Validator Validator::make() { return Validator(tovik_validation::SchemaValidator::make()); }

report::Report Validator::validate(Document document, const Options& options) {
    core::Document doc;
    doc.bytes = std::move(document.bytes);
    doc.kind = document.kind;
    doc.xml = std::move(document.invoice);
    doc.no_xml = std::move(document.no_invoice);
    return shape(pipeline_.validate_with(
                     doc, {.check_pdfa = options.check_pdfa, .with_rules = options.with_rules}),
                 options.lang);
}

report::Report Validator::validate_xml(std::string_view xml, const Options& options) {
    return shape(pipeline_.validate_xml_with(
                     xml, {.check_pdfa = options.check_pdfa, .with_rules = options.with_rules}),
                 options.lang);
}

}  // namespace tovik_sdk_validator
