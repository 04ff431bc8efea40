#include <schematron/schematron.hpp>

#include <fmt/format.h>
#include <schematron_parse/load.hpp>
#include <tovik_common/expected.hpp>

#include <schematron_xml/decode.hpp>
#include "paths.hpp"

namespace schematron {

using schematron_engine::RunOptions;
using schematron_engine::ValidationReport;

std::string SchematronError::display() const {
    switch (kind) {
        case Kind::Parse:
            return fmt::format("parse error: {}", text);
        case Kind::Compile:
            return fmt::format("compile error: {}", text);
        case Kind::Xml:
            return fmt::format("xml error: {}", text);
    }
    return text;
}

std::string normalize_path(std::string_view path) {
    return schematron_engine::detail::normalize_path(path);
}

namespace {

std::string parent_of(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string join(std::string_view base, std::string_view path) {
    if (path.starts_with('/') || base.empty()) return std::string(path);
    return fmt::format("{}/{}", base, path);
}

}  // namespace

SchematronResult<Schematron> Schematron::from_files(std::string_view main_path, Reader files,
                                                    unsigned threads) {
    if (threads == 0) threads = schematron_engine::default_compile_threads();
    // Every file of the set is read as UTF-8, whatever encoding it declares.
    Reader reader = [files =
                         std::move(files)](std::string_view path) -> std::optional<std::string> {
        auto text = files(path);
        if (!text) return std::nullopt;
        return schematron_xml::decode_declared(std::move(*text));
    };
    auto main = reader(main_path);
    if (!main) {
        return std::unexpected(SchematronError{SchematronError::Kind::Parse,
                                               fmt::format("entry {} not in file set", main_path)});
    }
    const std::string base_dir = parent_of(main_path);
    const schematron_parse::IncludeReader includes =
        [&reader](std::string_view path) -> std::expected<std::string, std::string> {
        if (auto text = reader(normalize_path(path))) return std::move(*text);
        return std::unexpected("not in file set");
    };
    std::vector<LoadDiagnostic> dropped;
    auto schema = schematron_parse::load_str_with(*main, base_dir, includes, &dropped, threads);
    if (!schema) {
        return std::unexpected(
            SchematronError{SchematronError::Kind::Parse, schema.error().display()});
    }
    Schematron loaded = TOVIK_TRY(from_schema(std::move(*schema), threads));
    loaded.load_diagnostics_ = std::move(dropped);
    for (const std::string& path : loaded.validator_.document_paths) {
        const std::string file = normalize_path(join(base_dir, path));
        auto text = reader(file);
        if (!text) {
            loaded.load_diagnostics_.push_back(
                {fmt::format("document '{}'", path), file, "not in file set"});
            continue;
        }
        if (auto parsed = schematron_xml::Document::parse(*text); !parsed) {
            loaded.load_diagnostics_.push_back(
                {fmt::format("document '{}'", path), file, parsed.error().display()});
        }
        loaded.external_docs_.emplace_back(path, std::move(*text));
    }
    loaded.source_ = schematron_engine::DocumentSource{base_dir, std::move(reader)};
    return loaded;
}

SchematronResult<Schematron> Schematron::from_schema(schematron_model::Schema schema,
                                                     unsigned threads) {
    auto validator = schematron_engine::Validator::compile(schema, threads);
    if (!validator) {
        return std::unexpected(
            SchematronError{SchematronError::Kind::Compile, validator.error().display()});
    }
    return Schematron(std::move(*validator), std::move(schema));
}

void Schematron::attach_external_docs(schematron_xml::Document& document) const {
    for (const auto& [path, text] : external_docs_) (void)document.append_external(path, text);
}

SchematronResult<ValidationReport> Schematron::validate_str(std::string_view text) const {
    return validate_str_with(text, std::nullopt, RunOptions{});
}

SchematronResult<ValidationReport> Schematron::validate_str_with(
    std::string_view text, const std::optional<std::string>& phase,
    const RunOptions& options) const {
    auto document = schematron_xml::Document::parse(text);
    if (!document) {
        return std::unexpected(
            SchematronError{SchematronError::Kind::Xml, document.error().display()});
    }
    attach_external_docs(*document);
    return validate_doc_with(*document, phase, options);
}

SchematronResult<ValidationReport> Schematron::validate_doc_with(
    const schematron_xml::Document& document, const std::optional<std::string>& phase,
    const RunOptions& options) const {
    auto report = validator_.validate_with(document, phase, source_ ? &*source_ : nullptr, options);
    if (!report) {
        return std::unexpected(
            SchematronError{SchematronError::Kind::Compile, report.error().display()});
    }
    return std::move(*report);
}

}  // namespace schematron
