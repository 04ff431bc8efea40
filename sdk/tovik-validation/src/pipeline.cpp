#include <tovik_validation/pipeline.hpp>

#include <tovik_validation/detect.hpp>

#include <einvoice_catalog/catalog.hpp>

#if TOVIK_VALIDATION_READS_PDF_ATTACHMENTS
#include <tovik_pdf_attach/read.hpp>
#endif

namespace tovik_validation {

namespace core = tovik_validation_core;
using core::Cause;
using core::CauseKind;
using core::ValidatorKind;
using core::ValidatorReport;
using core::ValidatorStatus;

std::shared_ptr<const tovik_validation_schematron::SchematronValidator>
SchemaValidator::all_formats() {
    return std::make_shared<const tovik_validation_schematron::SchematronValidator>(
        einvoice_catalog::FORMATS());
}

SchemaValidator SchemaValidator::make() { return with_shared(all_formats()); }

SchemaValidator SchemaValidator::with_shared(
    std::shared_ptr<const tovik_validation_schematron::SchematronValidator> schematron) {
    SchemaValidator v;
    v.pdfa_ = tovik_validation_pdfa::PdfaValidator::make();
    v.schematron_ = std::move(schematron);
    return v;
}

SchemaValidator SchemaValidator::without_pdfa() {
    SchemaValidator v;
    v.schematron_ = all_formats();
    return v;
}

void SchemaValidator::check_pdfa_step(const core::Document& document, bool with_rules,
                                      std::vector<ValidatorReport>& steps) {
    if (!pdfa_) return;
    if (*pdfa_) {
        steps.push_back((*pdfa_)->report(document, with_rules));
    } else if (document.kind != core::DocumentKind::Pdf) {
        // The step would not apply even if it could run: a document that
        // is no PDF is not left unchecked by a missing PDF/A part.
        steps.push_back(ValidatorReport::finish(
            ValidatorKind::Pdfa, ValidatorStatus::skipped({CauseKind::NotAPdf, {}}), {}));
    } else {
        steps.push_back(ValidatorReport::finish(
            ValidatorKind::Pdfa,
            ValidatorStatus::blocked({CauseKind::EngineFailed, pdfa_->error()}), {}));
    }
}

core::Report SchemaValidator::validate_with(const core::Document& document, const Scope& scope) {
    std::vector<ValidatorReport> steps;
    if (scope.check_pdfa) check_pdfa_step(document, scope.with_rules, steps);
    if (!document.xml) {
        const Cause none = document.no_xml.value_or(Cause{CauseKind::NoInvoice, {}});
        steps.push_back(
            ValidatorReport::finish(ValidatorKind::Xsd, ValidatorStatus::blocked(none), {}));
        steps.push_back(
            ValidatorReport::finish(ValidatorKind::Schematron, ValidatorStatus::blocked(none), {}));
        return core::Report::from_parts(document, nullptr, std::move(steps));
    }
    return validate_invoice(document, *document.xml, scope.with_rules, std::move(steps));
}

core::Report SchemaValidator::validate_xml_with(std::string_view xml, const Scope& scope) {
    // The document as the steps before the structure and the report read it:
    // its kind; the text itself is read where it is.
    core::Document document;
    document.kind = core::DocumentKind::Xml;
    std::vector<ValidatorReport> steps;
    if (scope.check_pdfa) check_pdfa_step(document, scope.with_rules, steps);
    return validate_invoice(document, xml, scope.with_rules, std::move(steps));
}

core::Report SchemaValidator::validate_invoice(const core::Document& document, std::string_view xml,
                                               bool with_rules,
                                               std::vector<ValidatorReport> steps) {
    detect::Detection detection = detect::look(xml, document.kind == core::DocumentKind::Pdf);
    if (auto* unreadable = std::get_if<detect::NotReadable>(&detection)) {
        steps.push_back(tovik_validation_xsd::not_well_formed(std::move(unreadable->findings)));
        steps.push_back(ValidatorReport::finish(
            ValidatorKind::Schematron,
            ValidatorStatus::errored({CauseKind::NotReadable, std::move(unreadable->message)}),
            {}));
        return core::Report::from_parts(document, nullptr, std::move(steps));
    }
    detect::Slots& slots = std::get<detect::Slots>(detection);

    // The structure's verdict never gates the business rules.
    if (slots.xsd) {
        steps.push_back(xsd_.validate(xml, **slots.xsd));
    } else {
        steps.push_back(ValidatorReport::finish(
            ValidatorKind::Xsd, ValidatorStatus::blocked(std::move(slots.xsd.error())), {}));
    }
    const einvoice_core::Format* format = nullptr;
    if (slots.schematron) {
        format = *slots.schematron;
        for (ValidatorReport& r : schematron_->validate(xml, *format, with_rules)) {
            steps.push_back(std::move(r));
        }
    } else {
        steps.push_back(ValidatorReport::finish(
            ValidatorKind::Schematron,
            ValidatorStatus::blocked(std::move(slots.schematron.error())), {}));
    }
    return core::Report::from_parts(document, format, std::move(steps));
}

core::Report SchemaValidator::validate_bytes_with(std::string bytes, const Scope& scope) {
    core::Document document = core::Document::detect(std::move(bytes));
    if (document.kind == core::DocumentKind::Pdf) {
        auto xml = embedded_invoice(document.bytes);
        if (xml) {
            document.xml = std::move(*xml);
        } else if (xml.error().kind != CauseKind::NoInvoice) {
            document.no_xml = std::move(xml.error());
        }
    }
    return validate_with(document, scope);
}

core::Report SchemaValidator::validate_bytes(std::string_view bytes) {
    // XML is its own invoice and is read where it is: a copy of a large
    // invoice as the input and another as its XML would add twice its size.
    if (core::detect_kind(bytes) == core::DocumentKind::Xml)
        return validate_xml_with(bytes, {.check_pdfa = true});
    return validate_bytes_with(std::string(bytes), {.check_pdfa = true});
}

std::expected<std::string, core::Cause> embedded_invoice(std::string_view pdf) {
    const Cause none{CauseKind::NoInvoice, {}};
#if TOVIK_VALIDATION_READS_PDF_ATTACHMENTS
    auto doc = zandor_parser::document::PdfDocument::from_bytes(
        zandor_parser::Bytes(pdf.begin(), pdf.end()));
    if (!doc) return std::unexpected(none);
    auto found = tovik_pdf_attach::read::locate_invoice(*doc);
    if (found) return std::string(found->bytes.begin(), found->bytes.end());
    if (found.error().kind == tovik_pdf_attach::AttachError::Kind::TooLarge)
        return std::unexpected(Cause{CauseKind::NotReadable, found.error().message()});
    return std::unexpected(none);
#else
    // Built without the embedded-invoice reader: a PDF gives no invoice, and
    // its XSD and Schematron steps are blocked.
    (void)pdf;
    return std::unexpected(none);
#endif
}

}  // namespace tovik_validation
