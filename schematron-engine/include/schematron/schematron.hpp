#pragma once

// The Schematron engine's entry point: a rule set loaded once from its
// in-memory file set (entry file, includes, the documents its expressions
// open), compiled once, then run over any number of invoice texts, also from
// several threads at once.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <schematron_engine/report.hpp>
#include <schematron_engine/validator.hpp>
#include <schematron_model/model.hpp>
#include <schematron_parse/parse.hpp>

namespace schematron {

struct SchematronError {
    enum class Kind { Parse, Compile, Xml };
    Kind kind;
    std::string text;
    // "parse error: {}", "compile error: {}", "xml error: {}"
    std::string display() const;
};

template <typename T>
using SchematronResult = std::expected<T, SchematronError>;

// The text of the file of the rule set's file set with that name, or none.
// Kept for the life of the Schematron (subordinate documents are looked up
// through it while validating) and called from every validating thread.
using Reader = std::function<std::optional<std::string>(std::string_view path)>;

// Something loading left out without failing: a declined XSLT declaration,
// an unread element, a missing or unparsable external document.
using LoadDiagnostic = schematron_parse::LoadDiagnostic;

class Schematron {
  public:
    // The includes of the entry file are read, and the rules compiled, on up
    // to `threads` threads (0: as many as help, at most four), with the same
    // outcome on any number.
    static SchematronResult<Schematron> from_files(std::string_view main_path, Reader reader,
                                                   unsigned threads = 0);
    // A resolved schema model, without external documents; `threads` as above.
    static SchematronResult<Schematron> from_schema(schematron_model::Schema schema,
                                                    unsigned threads = 0);

    SchematronResult<schematron_engine::ValidationReport> validate_str(std::string_view text) const;
    SchematronResult<schematron_engine::ValidationReport> validate_str_with(
        std::string_view text, const std::optional<std::string>& phase,
        const schematron_engine::RunOptions& options) const;
    // A parsed document to which the external documents are attached already.
    SchematronResult<schematron_engine::ValidationReport> validate_doc_with(
        const schematron_xml::Document& document, const std::optional<std::string>& phase,
        const schematron_engine::RunOptions& options) const;
    void attach_external_docs(schematron_xml::Document& document) const;

    const schematron_engine::Validator& validator() const { return validator_; }
    const schematron_model::Schema& schema() const { return schema_; }
    // (path as the schema writes it, text)
    const std::vector<std::pair<std::string, std::string>>& external_docs() const {
        return external_docs_;
    }
    const std::vector<LoadDiagnostic>& load_diagnostics() const { return load_diagnostics_; }

  private:
    Schematron(schematron_engine::Validator validator, schematron_model::Schema schema)
        : validator_(std::move(validator)), schema_(std::move(schema)) {}

    schematron_engine::Validator validator_;
    schematron_model::Schema schema_;
    std::vector<std::pair<std::string, std::string>> external_docs_;
    std::vector<LoadDiagnostic> load_diagnostics_;
    std::optional<schematron_engine::DocumentSource> source_;
};

// Components joined with "/": ".", root and empty components dropped, ".."
// removing the last kept one; never starts with "/".
std::string normalize_path(std::string_view path);

}  // namespace schematron
