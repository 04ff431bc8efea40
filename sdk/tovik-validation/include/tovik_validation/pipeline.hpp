#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_validation_core/document.hpp>
#include <tovik_validation_core/report.hpp>
#include <tovik_validation_pdfa/pdfa.hpp>
#include <tovik_validation_schematron/schematron.hpp>
#include <tovik_validation_xsd/xsd.hpp>

namespace tovik_validation {

// How far a validation goes beyond the structure and the business rules.
struct Scope {
    // Runs the PDF/A step on a PDF (when the pipeline has one).
    bool check_pdfa = false;
    // Lists every rule with what became of it, not only the ones that broke.
    bool with_rules = false;
};

// One complete validation pipeline: the PDF/A step when asked, detection,
// the XSD step and the Schematron steps of the detected format. Used by one
// thread at a time; only the Schematron part may be shared.
class SchemaValidator {
  public:
    // A Schematron part of its own over every format, and the PDF/A part.
    static SchemaValidator make();
    // The PDF/A part and an XSD part of its own, the given Schematron part.
    static SchemaValidator with_shared(
        std::shared_ptr<const tovik_validation_schematron::SchematronValidator> schematron);
    // No PDF/A part: the after-change check's pipeline.
    static SchemaValidator without_pdfa();
    // A Schematron part over every catalogue format, to share.
    static std::shared_ptr<const tovik_validation_schematron::SchematronValidator> all_formats();

    tovik_validation_core::Report validate_with(const tovik_validation_core::Document& document,
                                                const Scope& scope = {});
    // An XML document given as its text alone, read where it is.
    tovik_validation_core::Report validate_xml_with(std::string_view xml, const Scope& scope = {});
    // Classifies the bytes and, for a PDF, takes the invoice out of it.
    tovik_validation_core::Report validate_bytes_with(std::string bytes, const Scope& scope = {});
    // The PDF/A step on (when the pipeline has one), no rule lists.
    tovik_validation_core::Report validate_bytes(std::string_view bytes);

    // The Schematron part, possibly shared with other pipelines.
    const tovik_validation_schematron::SchematronValidator& schematron() const {
        return *schematron_;
    }

  private:
    SchemaValidator() = default;

    // The steps from the structure on, of the invoice XML of `document`.
    tovik_validation_core::Report validate_invoice(
        const tovik_validation_core::Document& document, std::string_view xml, bool with_rules,
        std::vector<tovik_validation_core::ValidatorReport> steps);
    // The PDF/A step, when asked and the pipeline has one.
    void check_pdfa_step(const tovik_validation_core::Document& document, bool with_rules,
                         std::vector<tovik_validation_core::ValidatorReport>& steps);

    // None: no PDF/A part; else the part or why it could not be made.
    std::optional<std::expected<tovik_validation_pdfa::PdfaValidator, std::string>> pdfa_;
    tovik_validation_xsd::XsdValidator xsd_;
    std::shared_ptr<const tovik_validation_schematron::SchematronValidator> schematron_;
};

// The invoice XML a PDF carries; no invoice when it carries none or this
// build cannot read it, not readable with the reader's sentence when the
// attached invoice is too large to read.
std::expected<std::string, tovik_validation_core::Cause> embedded_invoice(std::string_view pdf);

}  // namespace tovik_validation
