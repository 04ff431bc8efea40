#pragma once

// Tokens of the rule-test expression language: a small JavaScript-like
// language of literals, identifiers, operators, member access and method calls.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandor_expr::lexer {

enum class TokenKind : std::uint8_t {
    Int,
    Real,
    Str,
    Regex,
    Ident,
    True,
    False,
    Null,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Dot,
    Question,
    Colon,
    Arrow,
    Not,
    EqEq,
    NotEq,
    EqEqEq,
    NotEqEq,
    Lt,
    Le,
    Gt,
    Ge,
    AndAnd,
    OrOr,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Amp,
    Pipe,
    Caret,
};

struct Token {
    TokenKind kind = TokenKind::Null;
    std::int64_t integer = 0;  // Int
    double real = 0;           // Real
    std::string text;          // Str (escapes resolved), Ident, Regex source
    std::string flags;         // Regex flags

    static Token of(TokenKind kind, std::string text = {}, std::string flags = {}) {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.flags = std::move(flags);
        return t;
    }
    bool operator==(const Token& other) const;
    // Int(5), Real(1.5), Str("a"), Ident("x"), Regex { source: "a", flags: "i" }, LParen ...
    std::string debug() const;
};

// Some(<debug form>) or None.
std::string debug_optional(const std::optional<Token>& token);

// The failure of tokenize and parse. position: a character index into source
// for the lexer, a token index for the parser.
struct SyntaxError {
    std::string message;
    std::string source;
    std::size_t position = 0;
    bool operator==(const SyntaxError&) const = default;
};

SyntaxError err(std::string_view source, std::size_t position, std::string message);

std::expected<std::vector<Token>, SyntaxError> tokenize(std::string_view text);

}  // namespace zandor_expr::lexer

namespace zandor_expr {
using lexer::SyntaxError;
}
