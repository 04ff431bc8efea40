#pragma once

// The PDF lexer: cuts PDF bytes into tokens, reading a borrowed buffer in
// place. Strings and names come out decoded; numbers keep their source text.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include <zandor_parser/error.hpp>
#include <zandor_parser/object.hpp>

namespace zandor_parser::lexer {

struct TokInt {
    std::int64_t value = 0;
    std::string source;
};
struct TokReal {
    double value = 0;
    std::string source;
};
struct TokKeyword {
    std::string text;  // one character per byte
};
struct TokName {
    object::CosName name;
};
struct TokString {
    std::shared_ptr<const object::CosString> string;
};
struct ArrayOpen {};
struct ArrayClose {};
struct DictOpen {};
struct DictClose {};
struct BraceOpen {};
struct BraceClose {};

using Token = std::variant<TokInt, TokReal, TokKeyword, TokName, TokString, ArrayOpen, ArrayClose,
                           DictOpen, DictClose, BraceOpen, BraceClose>;

// Byte classes of the PDF syntax.
bool is_whitespace(std::uint8_t b);
bool is_delimiter(std::uint8_t b);
bool is_eol(std::uint8_t b);

// The diagnostic rendering used inside parser messages, e.g.
// Int { value: 1, source: "1" }, Keyword("obj"), DictClose.
std::string diagnostic(const Token& token);

class Lexer {
  public:
    explicit Lexer(ByteView data, std::size_t pos = 0) : data_(data), pos(pos) {}

    // The next token, none when only white-space and comments remain, or a
    // Syntax error at the position where the token began.
    std::expected<std::optional<Token>, ParseError> next_token();
    // Skips white-space and comments.
    void skip_whitespace();

    ByteView data() const { return data_; }

  private:
    std::expected<std::optional<Token>, ParseError> read_token();
    // One reader per kind of token, each starting at the token's first byte `p`.
    std::expected<Token, ParseError> read_literal_string(std::size_t p);
    std::expected<Token, ParseError> read_hex_string(std::size_t p);
    std::expected<Token, ParseError> read_name(std::size_t p);
    std::expected<Token, ParseError> read_number(std::size_t p);
    std::expected<Token, ParseError> read_keyword(std::size_t p);

    ByteView data_;
    std::size_t scan_end_ = 0;  // how far the last failed read looked

  public:
    std::size_t pos;  // callers set it to restart at an offset or undo a look-ahead
    // When set, every read adds the number of bytes it examined; the document
    // uses it to bound the work that one file can cause.
    std::size_t* work = nullptr;
};

}  // namespace zandor_parser::lexer
