#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <tovik_sdk_validator/report.hpp>
#include <tovik_validation/pipeline.hpp>

// The validator agents reach through the MCP server: a whole pipeline, file
// bytes with their invoice, and the JSON report.
namespace tovik_sdk_validator {

struct Document {
    std::string bytes;
    tovik_validation_core::DocumentKind kind = tovik_validation_core::DocumentKind::Other;
    std::optional<std::string> invoice;  // the invoice XML
    // Why a PDF gave no invoice when it is not that it carries none.
    std::optional<tovik_validation_core::Cause> no_invoice;

    // Classifies the bytes; XML is its own invoice, a PDF gives the invoice
    // it carries.
    static Document make(std::string bytes);
    // The file's kind from its bytes, the invoice as given (the current text
    // of an edited document).
    static Document with_invoice(std::string bytes, std::string invoice);
};

// How `Validator::validate` runs: the report's language, whether a PDF's
// pages are checked against PDF/A, whether every rule is listed with what
// became of it.
struct Options {
    report::Lang lang = report::Lang::English;
    bool check_pdfa = true;
    bool with_rules = false;
};

class Validator {
  public:
    // A pipeline of its own, with its own Schematron and PDF/A parts.
    static Validator make();

    // Takes the document over: its bytes and invoice go on to the pipeline
    // without another copy.
    report::Report validate(Document document, const Options& options);
    // An XML invoice read where it is, without a copy: what `validate` gives
    // of a document made of the same text.
    report::Report validate_xml(std::string_view xml, const Options& options);

  private:
    explicit Validator(tovik_validation::SchemaValidator pipeline);
    tovik_validation::SchemaValidator pipeline_;
};

}  // namespace tovik_sdk_validator
