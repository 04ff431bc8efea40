#include "tovik_xsd/api.hpp"

#include <algorithm>
#include <thread>

#include <tovik_xml/parser/ctxt.hpp>
#include "tovik_xsd/schema_processor/ctxt.hpp"

#include "schema_processor/fixup.hpp"
#include "schema_processor/validate.hpp"
#include "schema_processor/validate_events.hpp"

namespace tovik_xsd::api {

Diagnostic Diagnostic::from(const tovik_xml::error::XmlError& r) {
    Diagnostic d;
    d.level = r.level;
    d.domain = r.domain;
    d.code = r.code;
    d.text = r.message;
    d.file = r.file;
    d.line = r.line;
    d.column = r.column;
    d.str1 = r.str_arg1;
    d.str2 = r.str_arg2;
    d.str3 = r.str_arg3;
    d.node_name = r.node_name;
    return d;
}

std::string Diagnostic::message() const {
    std::string m = text;
    while (!m.empty() && m.back() == '\n') m.pop_back();
    return m;
}

std::string Diagnostic::display() const {
    if (!file) return message();
    if (line > 0) return *file + ":" + std::to_string(line) + ": " + message();
    return *file + ": " + message();
}

std::ostream& operator<<(std::ostream& os, const Diagnostic& d) { return os << d.display(); }

std::string SchemaError::display() const {
    for (const Diagnostic& d : diagnostics)
        if (d.level > 1) return "schema failed to compile: " + d.display();
    return "schema failed to compile";
}

std::ostream& operator<<(std::ostream& os, const SchemaError& e) { return os << e.display(); }

Builder::Builder() { access_.roots = std::vector<std::string>{}; }

Builder& Builder::add_file(std::string name, std::string bytes) {
    return add_file(std::move(name), std::make_shared<const std::string>(std::move(bytes)));
}

Builder& Builder::add_file(std::string name, std::shared_ptr<const std::string> bytes) {
    access_.files.push_back({std::move(name), std::move(bytes)});
    return *this;
}

Builder& Builder::allow_roots(std::vector<std::string> roots) {
    access_.roots = std::move(roots);
    return *this;
}

Builder& Builder::deny_local_files() {
    if (!access_.roots) access_.roots = std::vector<std::string>{};
    return *this;
}

Builder& Builder::allow_any_kind(bool on) {
    access_.allow_any_kind = on;
    return *this;
}

std::expected<Validator, SchemaError> Builder::compile_entry(std::string_view entry,
                                                             unsigned threads) && {
    auto ctxt =
        schema_processor::ctxt::SchemaParserCtxt::with_dict(entry, tovik_xml::dict::Dict::create());
    ctxt->read_threads =
        threads != 0 ? threads : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    return std::move(*this).compile(std::move(ctxt));
}

std::expected<Validator, SchemaError> Builder::compile(
    std::unique_ptr<schema_processor::ctxt::SchemaParserCtxt> ctxt) && {
    auto loader = std::make_shared<resource::Loader>(access_);
    ctxt->resource_loader = loader;
    // Only documents the loader would serve from memory are read ahead.
    if (ctxt->read_threads > 1 && (!access_.refuse_all || access_.allow_any_kind))
        for (const resource::MemoryFile& f : access_.files)
            ctxt->memory_files.emplace_back(f.name, f.bytes);
    std::shared_ptr<schemas_internals::Schema> schema = schema_processor::fixup::parse(*ctxt);
    std::vector<Diagnostic> diagnostics;
    diagnostics.reserve(ctxt->errors.size());
    for (const auto& r : ctxt->errors) diagnostics.push_back(Diagnostic::from(r));
    std::vector<resource::Blocked> blocked = loader->take_blocked();
    if (!schema) return std::unexpected(SchemaError{std::move(diagnostics), std::move(blocked)});
    return Validator{std::move(access_), std::move(diagnostics), std::move(blocked),
                     std::move(schema)};
}

namespace {

// Records that the parser made without rejecting the document but that make it unacceptable:
// fatal ones, and the namespace well-formedness errors (Namespaces in XML 1.0).
bool parser_rejects(const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& d : diagnostics) {
        if (d.level == 3) return true;
        if (d.level == 2 && d.domain == tovik_xml::error::DOMAIN_NAMESPACE && d.code >= 200 &&
            d.code <= 205)
            return true;
    }
    return false;
}

// Validates against `schema`, or against `extended` (held alone) when the xsi hints may add
// documents to it.
Report run(const resource::Access& access, std::shared_ptr<const schemas_internals::Schema> schema,
           std::shared_ptr<schemas_internals::Schema> extended, std::string_view name,
           std::string_view bytes, std::uint32_t options,
           std::shared_ptr<resource::Loader> xsi_loader) {
    namespace pc = tovik_xml::parser::ctxt;
    using schema_processor::ctxt::SchemaValidCtxt;
    resource::Access instance_access = access;
    instance_access.refuse_all = true;
    auto loader = std::make_shared<resource::Loader>(std::move(instance_access));
    SchemaValidCtxt vctxt = extended
                                ? SchemaValidCtxt(std::move(extended), SchemaValidCtxt::Extending{})
                                : SchemaValidCtxt(std::move(schema));
    vctxt.options = options;
    if (xsi_loader) vctxt.xsi_loader = xsi_loader;
    // The document is validated from the parser's events as it is read.
    auto validator = std::make_shared<schema_processor::validate_events::EventValidator>(vctxt);
    auto parser = pc::ParserCtxt::with_default_sax();
    parser->sax = validator;
    parser->set_resource_loader(loader);
    // The parser takes the text over and ends it with a NUL byte: with room for
    // that byte this is the only copy.
    std::string text;
    text.reserve(bytes.size() + 1);
    text.assign(bytes);
    // Entities are substituted; text nodes may exceed the default size limits (large
    // attachments), while the entity amplification limits stay.
    auto doc = parser->read_memory(std::move(text), std::string(name), std::nullopt,
                                   pc::SUBSTITUTE_ENTITIES | pc::LARGE_LIMITS);
    Report report;
    report.diagnostics.reserve(parser->errors.size());
    for (const auto& r : parser->errors) report.diagnostics.push_back(Diagnostic::from(r));
    if (!doc) {
        report.blocked = loader->take_blocked();
        report.outcome = Outcome::NotWellFormed;
        return report;
    }
    const bool rejected = parser_rejects(report.diagnostics);
    int result = validator->finish(std::move(doc));
    for (const auto& r : vctxt.errors) report.diagnostics.push_back(Diagnostic::from(r));
    report.blocked = loader->take_blocked();
    if (xsi_loader) {
        auto more = xsi_loader->take_blocked();
        report.blocked.insert(report.blocked.end(), more.begin(), more.end());
    }
    switch (result) {
        case schema_processor::validate_doc::RUN_VALID:
            report.outcome = Outcome::Valid;
            break;
        case schema_processor::validate_doc::RUN_INVALID:
            report.outcome = Outcome::Invalid;
            break;
        default:
            report.outcome = Outcome::InternalFailure;
            break;
    }
    // A document the parser found at fault is never valid, whatever the schema says.
    if (report.outcome == Outcome::Valid && rejected) report.outcome = Outcome::Invalid;
    return report;
}

}  // namespace

Report Validator::validate(std::string_view bytes) const {
    return validate_named("in_memory_buffer", bytes);
}

Report Validator::validate_named(std::string_view name, std::string_view bytes) const {
    return run(access, schema, nullptr, name, bytes, 0, nullptr);
}

Report Validator::validate_with_schema_hints(std::string_view name, std::string_view bytes) && {
    // The hints reach the validator's in-memory files only: no root may be read and only
    // documents are served.
    resource::Access hints;
    hints.files = access.files;
    hints.roots = std::vector<std::string>{};
    auto loader = std::make_shared<resource::Loader>(std::move(hints));
    std::shared_ptr<schemas_internals::Schema> owned = std::move(schema);
    return run(access, nullptr, std::move(owned), name, bytes, 2, std::move(loader));
}

void Validator::share_between_threads() {
    if (!schema) return;
    schema->dict->freeze();
    for (const auto& doc : schema->documents)
        if (doc && doc->dict) doc->dict->freeze();
}

}  // namespace tovik_xsd::api
