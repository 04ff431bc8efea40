#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <tovik_sdk_validator/report.hpp>
#include <tovik_validation/pipeline.hpp>

// The validator agents reach through the MCP server: a whole pipeline, file
// bytes with their invoice, and the JSON report.
namespace tovik_sdk_validator {

struct Document {
    std::string bytes;
    tovik_validation_core::DocumentKind kind = tovik_validation_core::DocumentKind::Other;
    std::optional<std::string> invoice;  // the invoice XML

    // Classifies the bytes; XML is its own invoice, a PDF gives the invoice
    // it carries.
    static Document make(std::string bytes);
    // The file's kind from its bytes, the invoice as given (the current text
    // of an edited document).
    static Document with_invoice(std::string bytes, std::string invoice);
};

// The three options of `Validator::validate`, one per byte: the language
// (1 English, 0 German), the PDF/A step, the rule lists.
std::uint32_t pack_options(report::Lang lang, bool check_pdfa, bool with_rules);

class Validator {
  public:
    // A pipeline of its own, with its own Schematron and PDF/A parts.
    static Validator make();

    report::Report validate(const Document& document, std::uint32_t options);

  private:
    explicit Validator(tovik_validation::SchemaValidator pipeline);
    tovik_validation::SchemaValidator pipeline_;
};

}  // namespace tovik_sdk_validator
