#include "tovik_xsd/api.hpp"

#include "tovik_xsd/xmlschemas/ctxt.hpp"
#include "xmlschemas/fixup.hpp"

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

std::expected<Validator, SchemaError> Builder::compile_entry(std::string_view entry) && {
    auto ctxt =
        xmlschemas::ctxt::SchemaParserCtxt::with_dict(entry, tovik_xml::dict::Dict::create());
    return std::move(*this).compile(std::move(ctxt));
}

std::expected<Validator, SchemaError> Builder::compile(
    std::unique_ptr<xmlschemas::ctxt::SchemaParserCtxt> ctxt) && {
    auto loader = std::make_shared<resource::Loader>(access_);
    ctxt->resource_loader = loader;
    std::shared_ptr<schemas_internals::Schema> schema = xmlschemas::fixup::parse(*ctxt);
    std::vector<Diagnostic> diagnostics;
    diagnostics.reserve(ctxt->errors.size());
    for (const auto& r : ctxt->errors) diagnostics.push_back(Diagnostic::from(r));
    std::vector<resource::Blocked> blocked = loader->take_blocked();
    if (!schema) return std::unexpected(SchemaError{std::move(diagnostics), std::move(blocked)});
    return Validator{std::move(access_), std::move(diagnostics), std::move(blocked),
                     std::move(schema)};
}

}  // namespace tovik_xsd::api
