#pragma once

// An in-memory file set served to the schema reader through a resource loader.

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <tovik_xml/dict.hpp>
#include <tovik_xml/parser/sax.hpp>
#include <tovik_xml/parser_internals.hpp>

#include "tovik_xsd/schema_processor/ctxt.hpp"
#include "tovik_xsd/schema_processor/parse_doc.hpp"

namespace tovik_xsd::testing {

#ifndef TOVIK_ARTEFACTS_DIR
#define TOVIK_ARTEFACTS_DIR "/work/shared/data"
#endif

using Files = std::map<std::string, std::string, std::less<>>;

// Serves the files by their relative path; anything else is not found.
class MemoryLoader : public tovik_xml::parser::sax::ResourceLoader {
  public:
    explicit MemoryLoader(Files files) : files_(std::move(files)) {}
    std::expected<tovik_xml::parser_internals::ParserInput, std::uint32_t> load(
        tovik_xml::parser::ctxt::ParserCtxt&, std::string_view url, tovik_xml::parser::sax::OptText,
        std::uint8_t) override {
        ++requests;
        auto it = files_.find(url);
        if (it == files_.end()) return std::unexpected(1524u);
        return tovik_xml::parser_internals::ParserInput::from_bytes(it->second, std::string(url));
    }
    int requests = 0;

  private:
    Files files_;
};

inline std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Every .xsd file under the directory, keyed by its path relative to it.
inline Files schema_files(const std::filesystem::path& dir) {
    Files out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".xsd")
            out[std::filesystem::relative(e.path(), dir).generic_string()] = read_bytes(e.path());
    return out;
}

inline std::filesystem::path artefacts() {
    const char* env = std::getenv("TOVIK_ARTEFACTS");
    return env && *env ? std::filesystem::path(env) : std::filesystem::path(TOVIK_ARTEFACTS_DIR);
}

struct ReadSet {
    std::unique_ptr<schema_processor::ctxt::SchemaParserCtxt> ctxt;
    schema_processor::parse_doc::ParseResult result;
};

// Reads the main document `main` of an in-memory file set.
inline ReadSet read_set(Files files, std::string_view main) {
    ReadSet r;
    r.ctxt =
        schema_processor::ctxt::SchemaParserCtxt::with_dict(main, tovik_xml::dict::Dict::create());
    r.ctxt->resource_loader = std::make_shared<MemoryLoader>(std::move(files));
    r.result = schema_processor::parse_doc::read_schema_set(*r.ctxt, main);
    return r;
}

}  // namespace tovik_xsd::testing
