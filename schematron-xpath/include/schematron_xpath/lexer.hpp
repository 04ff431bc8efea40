#pragma once

// Tokens of an XPath 2.0 expression text.
//
// The lexer knows no keywords: "and", "div", "for", axis names and the like all
// come out as Name tokens, and the parser tells them apart by position.
// Qualified names and the two wildcard forms are single tokens. Tokens carry no
// source positions.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <schematron_xpath/value.hpp>

namespace schematron_xpath::lexer {

enum class TokKind : std::uint8_t {
    Name,           // optional prefix, local name
    NsWildcard,     // prefix:*  (text = prefix)
    LocalWildcard,  // *:local   (text = local name)
    Star,
    IntLit,  // int_value
    DecLit,  // text = the literal as written
    DblLit,  // dbl_value
    StrLit,  // text = the string value, quotes removed
    Comma,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Dot,
    DotDot,
    At,
    Dollar,
    Pipe,
    Plus,
    Minus,
    Eq,
    Neq,
    Lt,
    Le,
    Gt,
    Ge,
    LtLt,
    GtGt,
    Slash,
    DoubleSlash,
    ColonColon,
    Question,
    Eof,
};

// The variant name of a kind ("Name", "RParen", ...).
std::string_view kind_name(TokKind kind);

// One token: the kind and the payload that the kind carries (the other fields
// stay at their defaults).
struct Tok {
    TokKind kind = TokKind::Eof;
    std::optional<std::string> prefix;  // Name
    std::string text;                   // Name local, NsWildcard, LocalWildcard, DecLit, StrLit
    value::Int128 int_value = 0;        // IntLit
    double dbl_value = 0.0;             // DblLit

    static Tok simple(TokKind kind);
    static Tok name(std::optional<std::string> prefix, std::string local);
    static Tok ns_wildcard(std::string prefix);
    static Tok local_wildcard(std::string local);
    static Tok int_lit(value::Int128 value);
    static Tok dec_lit(std::string text);
    static Tok dbl_lit(double value);
    static Tok str_lit(std::string value);

    // Same kind and equal payload.
    bool operator==(const Tok& other) const;

    // True for an unprefixed Name whose local text is `word`.
    bool is_keyword(std::string_view word) const;

    // The debug form shown in messages: `Name(None, "x")`, `Name(Some("p"), "x")`,
    // `IntLit(12)`, `DblLit(1000.0)`, `StrLit("a\"b")`, `Comma`.
    std::string display() const;
};

// The tokens of an expression text, always ending with exactly one Eof token,
// or an XPST0003 error.
std::expected<std::vector<Tok>, value::Error> tokenize(std::string_view text);

}  // namespace schematron_xpath::lexer
