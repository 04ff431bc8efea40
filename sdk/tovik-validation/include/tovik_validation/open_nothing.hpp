#pragma once

#include <tovik_xml/parser/sax.hpp>

namespace tovik_validation::detect {

// The resource loader of every parse the front makes: it refuses every
// request (DTDs, entities, documents) with I/O error 1501.
class OpenNothing final : public tovik_xml::parser::sax::ResourceLoader {
  public:
    std::expected<tovik_xml::parser_internals::ParserInput, std::uint32_t> load(
        tovik_xml::parser::ctxt::ParserCtxt&, std::string_view url,
        tovik_xml::parser::sax::OptText public_id, std::uint8_t kind) override;
};

}  // namespace tovik_validation::detect
