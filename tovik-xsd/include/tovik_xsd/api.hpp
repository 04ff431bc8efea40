#pragma once

// The one door to the XML Schema processor: compile a schema set held in
// memory into a Validator, under a resource policy that serves only what the
// caller allows.
//
//   tovik_xsd::api::Builder b;
//   b.add_file("main.xsd", bytes);          // names are matched byte for byte
//   auto v = std::move(b).compile_entry("main.xsd");
//   if (!v) std::cerr << v.error().display();

#include <cstdint>
#include <expected>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tovik_xsd/api/diagnostic.hpp"
#include "tovik_xsd/api/resource.hpp"
#include "tovik_xsd/schemas_internals.hpp"

namespace tovik_xsd::schema_processor::ctxt {
class SchemaParserCtxt;
}

namespace tovik_xsd::api {

// The verdict of one validation.
enum class Outcome : std::uint8_t {
    Valid = 0,           // well-formed, and the validation recorded no error
    Invalid = 1,         // at least one error
    NotWellFormed = 2,   // the parser produced no document; no validation ran
    InternalFailure = 3  // the validation stopped on an internal fault
};

// The result of one validation: the parser's diagnostics, then the validator's.
struct Report {
    std::vector<Diagnostic> diagnostics;
    std::vector<resource::Blocked> blocked;
    Outcome outcome = Outcome::Valid;
    bool operator==(const Report&) const = default;
};

// A compiled schema. It serves one thread at a time and may be handed whole to another thread;
// once shared (`share_between_threads`), `validate` and `validate_named` may run on any number
// of threads at once.
struct Validator {
    resource::Access access;
    std::vector<Diagnostic> diagnostics;  // warnings of the compilation
    std::vector<resource::Blocked> blocked;
    std::shared_ptr<schemas_internals::Schema> schema;

    // Validates an instance document given as bytes; its diagnostics name "in_memory_buffer".
    Report validate(std::string_view bytes) const;
    // The same with the name every diagnostic about the instance carries as its file.
    Report validate_named(std::string_view name, std::string_view bytes) const;
    // The same, following the instance's xsi:schemaLocation and xsi:noNamespaceSchemaLocation
    // hints to documents among the validator's in-memory files only (never local files or the
    // network). The documents are added to the compiled schema, so the validator is consumed:
    // the run must hold the schema alone.
    Report validate_with_schema_hints(std::string_view name, std::string_view bytes) &&;

    // Lets several threads validate with this schema at once: its names are no longer
    // counted from here on (no validation writes into the schema). Cannot be undone; keep the
    // validator until every validation with it has ended.
    void share_between_threads();
};

// A compilation that counted errors.
struct SchemaError {
    std::vector<Diagnostic> diagnostics;
    std::vector<resource::Blocked> blocked;
    // "schema failed to compile: {first error}" or "schema failed to compile".
    std::string display() const;
};

std::ostream& operator<<(std::ostream& os, const SchemaError& e);

class Builder {
  public:
    // No files, and no local file may be read (an empty root list).
    Builder();

    Builder& add_file(std::string name, std::string bytes);
    Builder& add_file(std::string name, std::shared_ptr<const std::string> bytes);
    // Local files under these directories may be read (in addition to the in-memory files).
    Builder& allow_roots(std::vector<std::string> roots);
    // Only in-memory files: a root list that is absent becomes empty.
    Builder& deny_local_files();
    Builder& allow_any_kind(bool on = true);

    const resource::Access& access() const { return access_; }

    // Compiles the schema whose main document is `entry` (an in-memory file name, or a path
    // or file URL that the policy admits). The in-memory documents it names are parsed on up
    // to `threads` threads (0: as many as help, at most four), with the same result and the
    // same diagnostics as on one.
    std::expected<Validator, SchemaError> compile_entry(std::string_view entry,
                                                        unsigned threads = 1) &&;
    std::expected<Validator, SchemaError> compile(
        std::unique_ptr<schema_processor::ctxt::SchemaParserCtxt> ctxt) &&;

  private:
    resource::Access access_;
};

}  // namespace tovik_xsd::api
