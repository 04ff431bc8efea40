#pragma once

// The content-stream tokenizer: operands, operators and inline images of a
// decoded content stream (also CMap programs and Type 3 glyph procedures).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <zandor_parser/lexer.hpp>
#include <zandor_parser/object.hpp>

namespace zandor_parser::content {

// Deepest nesting of array and dictionary operands; deeper operands make the
// stream untokenizable (an empty result).
inline constexpr int MAX_OPERAND_NESTING = 128;

struct Operand {
    object::CosValue value;  // never a Stream or Ref
};
struct Operator {
    std::string name;  // one character per byte
};
struct InlineImage {
    std::shared_ptr<const object::CosDict> dict;  // keys as written
};
using ContentToken = std::variant<Operand, Operator, InlineImage>;

// Whether the name is one of the 73 operators of the content-stream operator table.
bool is_standard_operator(std::string_view name);

class ContentParser {
  public:
    explicit ContentParser(ByteView data, std::size_t pos = 0)
        : data_(data), pos_(pos), work_(&own_work_) {}
    ContentParser(const ContentParser&) = delete;
    ContentParser& operator=(const ContentParser&) = delete;

    // A token, none at the end, or an error (the text says what went wrong;
    // parse_content drops it).
    struct Failure {};
    std::expected<std::optional<ContentToken>, Failure> next_content_token();
    std::string read_regular_word();
    std::string next_operator();
    std::optional<object::CosValue> object_from_token(lexer::Token token);
    std::expected<ContentToken, Failure> parse_inline_image();
    bool plausible_token_after(std::size_t pos);
    void skip_inline_image_data();

    std::size_t pos() const { return pos_; }
    // Where the token next_content_token gave last began (past white-space).
    std::size_t token_start() const { return token_start_; }

    // Array elements and dictionary entries, at every depth, that one operand
    // may hold; past it the operand is not read and its token is an error
    // (which the parser says it passed).
    void limit_operand_elements(std::size_t max) { max_elements_ = max; }
    // The elements and entries of the operand (or the entries of the inline
    // image) read last.
    std::size_t operand_elements() const { return elements_; }
    bool passed_element_limit() const { return passed_element_limit_; }

  private:
    void skip_whitespace();
    std::optional<object::CosValue> value_from(lexer::Token token, lexer::Lexer& lex, int depth);
    void find_image_end(std::size_t start, std::optional<std::int64_t> declared);

    ByteView data_;
    std::size_t pos_;
    std::size_t token_start_ = 0;
    // Nesting of end-of-image plausibility checks (each may read an inline image).
    int plausibility_depth_ = 0;
    // Bytes examined so far, shared with the parsers of plausibility checks.
    // Past an allowance proportional to the data, a check takes its candidate
    // as plausible without reading on, so that image data full of EI
    // candidates cannot make the search quadratic.
    std::size_t own_work_ = 0;
    std::size_t* work_;
    bool over_allowance() const;
    std::size_t max_elements_ = SIZE_MAX;
    std::size_t elements_ = 0;
    bool passed_element_limit_ = false;
    bool take_element();
};

// All tokens of the bytes; a stream that cannot be tokenized gives none.
std::vector<ContentToken> parse_content(ByteView data);

// The tokens parse_content gives, one at a time, without holding them all:
// a first pass reads the whole stream to learn whether it tokenizes (when it
// does not, there are none), the second gives them. The bytes must outlive it.
class ContentTokens {
  public:
    explicit ContentTokens(ByteView data);
    ContentTokens(const ContentTokens&) = delete;
    ContentTokens& operator=(const ContentTokens&) = delete;

    // The next token, or none at the end.
    std::optional<ContentToken> next();
    // Back to the first token (the bytes are not checked again).
    void restart();

  private:
    ByteView data_;
    std::optional<ContentParser> parser_;
    bool tokenizes_;
    bool done_;
};

// The tokens parse_content gives, read once and held compactly for readers
// that walk the same content more than once: a number, string, name or
// operator takes sixteen bytes, and so does an array of them (operands keep
// their place in the bytes and are read from there again each time they are
// reached); other operands and inline images are kept as values. The bytes
// must outlive the tape.
//
// A string or array operand is made afresh on each reading, so it is not the
// same record twice; what stands for its identity is its place among the
// tape's strings, or the places among the tape's array places that an array
// and its elements take, the same on every reading.
//
// What a token carries is its weight: 1, plus the elements and entries of an
// array or dictionary operand at every depth (plus the entries of an inline
// image's dictionary). A stream that does not tokenize holds none; so does
// one weighing more than `max_tokens`, which is then said to have passed its
// limit. An operator whose operands weigh more than `max_operator_tokens`
// ends the tape before its operands: the tokens before it stand, and the
// tape says it met a hostile operator.
class ContentTape {
  public:
    static ContentTape read(ByteView data, std::size_t max_tokens = SIZE_MAX,
                            std::size_t max_operator_tokens = SIZE_MAX);

    // Operators and inline images held; for a tape that passed its limit,
    // those read before it stopped.
    std::size_t operator_count() const { return operators_; }
    // The weight of the tokens read (up to the limit for a tape past it).
    std::size_t token_count() const { return tokens_; }
    bool passed_limit() const { return passed_limit_; }
    bool passed_operator_limit() const { return passed_operator_limit_; }
    std::size_t size() const { return slots_.size(); }
    // String operands read from their place in the bytes.
    std::size_t string_count() const { return strings_; }
    // Places taken by array operands read from their place in the bytes:
    // one for each such array and one for each of its elements.
    std::size_t array_place_count() const { return array_places_; }

    // An operator as the tape gives it: its name held by the tape.
    struct OperatorName {
        std::string_view name;
    };
    using Token = std::variant<Operand, OperatorName, InlineImage>;

    // The tokens in order, each operand made afresh as it is reached.
    class Reader {
      public:
        explicit Reader(const ContentTape& tape) : tape_(&tape) {}
        std::optional<Token> next();
        // The weight of the token next() gave last.
        std::size_t weight() const;
        // For a string operand given last, its place among the tape's
        // strings (0, 1, ... below string_count()); none for other tokens.
        std::optional<std::size_t> string_index() const;
        // For an array operand read from its place given last, the place of
        // the array among the tape's array places; its element i is at the
        // place after it plus i. None for other tokens.
        std::optional<std::size_t> array_place() const;
        void restart() { next_ = 0; }

      private:
        const ContentTape* tape_;
        std::size_t next_ = 0;
    };

  private:
    enum class Kind : std::uint8_t { Int, Real, Operator, String, Name, Array, Other };
    struct Slot {
        Kind kind;
        std::uint16_t length;  // of an operand's source text
        std::uint32_t index;   // an operand's offset in the bytes, else into names_ or others_
        union {
            std::int64_t i;
            double r;
            std::uint64_t weight;  // of an Other
            std::uint64_t string;  // a string's place among the strings
            struct {
                std::uint32_t place;     // an array's place among the array places
                std::uint32_t elements;  // of an array
            } array;
        } number;
    };
    static_assert(sizeof(Slot) == 16);

    ByteView data_;
    std::vector<Slot> slots_;
    std::vector<std::string> names_;  // the distinct operator names
    std::vector<ContentToken> others_;
    std::size_t strings_ = 0;
    std::size_t array_places_ = 0;
    std::size_t operators_ = 0;
    std::size_t tokens_ = 0;
    bool passed_limit_ = false;
    bool passed_operator_limit_ = false;
};

// The value under the abbreviated key, else under the full key.
const object::CosValue* inline_image_key(const object::CosDict& dict, std::string_view full_key,
                                         std::string_view abbreviated_key);
// G, RGB, CMYK and I to their full colour-space names; other names as text.
std::string expand_cs_abbreviation(const object::CosName& name);

}  // namespace zandor_parser::content
