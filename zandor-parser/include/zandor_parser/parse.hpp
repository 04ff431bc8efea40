#pragma once

// The object parser: turns lexer tokens into COS values, parses indirect
// objects at an offset and records how their keywords were laid out.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include <zandor_parser/error.hpp>
#include <zandor_parser/lexer.hpp>
#include <zandor_parser/object.hpp>

namespace zandor_parser::parse {

// Deepest nesting of arrays and dictionaries the parser accepts; deeper input
// is a Syntax error "Verschachtelung zu tief".
inline constexpr int MAX_NESTING = 256;

// Answers indirect references met while parsing (a stream's /Length).
class Resolver {
  public:
    virtual ~Resolver() = default;
    virtual std::optional<object::CosValue> resolve(std::uint32_t num,
                                                    std::uint16_t generation) const = 0;
};

class NoResolver final : public Resolver {
  public:
    std::optional<object::CosValue> resolve(std::uint32_t, std::uint16_t) const override {
        return std::nullopt;
    }
};

struct IndirectObject {
    std::uint32_t num = 0;
    std::uint16_t generation = 0;
    object::CosValue value;
    bool header_preceded_by_eol = false;
    bool header_spacing_canonical = false;
    bool obj_keyword_followed_by_eol = false;
    bool endobj_keyword_eol_compliant = false;

    bool spacing_complies() const {
        return header_preceded_by_eol && header_spacing_canonical && obj_keyword_followed_by_eol &&
               endobj_keyword_eol_compliant;
    }
};

class Parser {
  public:
    Parser(ByteView data, const Resolver& resolver, std::size_t pos = 0)
        : lexer(data, pos), resolver_(resolver) {}

    std::expected<object::CosValue, ParseError> parse_value();
    std::expected<object::CosValue, ParseError> parse_value_from(lexer::Token first);
    std::expected<IndirectObject, ParseError> parse_indirect_at(std::size_t offset);
    // Called with the position right after the stream keyword.
    std::expected<object::CosValue, ParseError> parse_stream_after_keyword(object::CosDict dict);

    lexer::Lexer lexer;
    // Optional: the sorted positions of every "endstream" in the data, so
    // that the search for a stream's end is a lookup instead of a scan.
    const std::vector<std::size_t>* endstream_positions = nullptr;

  private:
    const Resolver& resolver_;
    int depth_ = 0;
};

}  // namespace zandor_parser::parse
