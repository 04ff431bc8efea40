#include <zandor_expr/lexer.hpp>

#include <charconv>

#include <fmt/format.h>

#include <tovik_common/text.hpp>
#include <zandor_expr/value.hpp>

#include "text.hpp"

namespace zandor_expr::lexer {

namespace {

constexpr std::string_view KIND_NAMES[] = {
    "Int",    "Real",     "Str",      "Regex",   "Ident", "True",     "False", "Null",  "LParen",
    "RParen", "LBracket", "RBracket", "Comma",   "Dot",   "Question", "Colon", "Arrow", "Not",
    "EqEq",   "NotEq",    "EqEqEq",   "NotEqEq", "Lt",    "Le",       "Gt",    "Ge",    "AndAnd",
    "OrOr",   "Plus",     "Minus",    "Star",    "Slash", "Percent",  "Amp",   "Pipe",  "Caret",
};

using tovik_common::text::is_ascii_digit;

int hex_value(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// The scanner over the decoded characters; one member per lexical state.
class Scanner {
  public:
    explicit Scanner(std::string_view source) : source_(source), chars_(text::decode(source)) {}

    std::expected<std::vector<Token>, SyntaxError> run() {
        while (true) {
            while (pos_ < chars_.size() && text::is_white_space(chars_[pos_])) ++pos_;
            if (pos_ >= chars_.size()) return std::move(tokens_);
            auto step = next_token();
            if (!step) return std::unexpected(std::move(step).error());
        }
    }

  private:
    char32_t at(std::size_t i) const { return i < chars_.size() ? chars_[i] : 0; }
    bool has(std::size_t i) const { return i < chars_.size(); }

    std::unexpected<SyntaxError> fail(std::size_t position, std::string message) const {
        return std::unexpected(err(source_, position, std::move(message)));
    }

    void push(TokenKind kind, std::size_t length) {
        tokens_.push_back(Token::of(kind));
        pos_ += length;
    }

    bool slash_is_division() const {
        if (tokens_.empty()) return false;
        switch (tokens_.back().kind) {
            case TokenKind::Int:
            case TokenKind::Real:
            case TokenKind::Str:
            case TokenKind::Regex:
            case TokenKind::Ident:
            case TokenKind::True:
            case TokenKind::False:
            case TokenKind::Null:
            case TokenKind::RParen:
            case TokenKind::RBracket:
                return true;
            default:
                return false;
        }
    }

    std::expected<void, SyntaxError> next_token() {
        const char32_t c = chars_[pos_];
        const char32_t n1 = at(pos_ + 1);
        const char32_t n2 = at(pos_ + 2);
        switch (c) {
            case '(':
                push(TokenKind::LParen, 1);
                return {};
            case ')':
                push(TokenKind::RParen, 1);
                return {};
            case '[':
                push(TokenKind::LBracket, 1);
                return {};
            case ']':
                push(TokenKind::RBracket, 1);
                return {};
            case ',':
                push(TokenKind::Comma, 1);
                return {};
            case '?':
                push(TokenKind::Question, 1);
                return {};
            case ':':
                push(TokenKind::Colon, 1);
                return {};
            case '%':
                push(TokenKind::Percent, 1);
                return {};
            case '*':
                push(TokenKind::Star, 1);
                return {};
            case '+':
                push(TokenKind::Plus, 1);
                return {};
            case '-':
                push(TokenKind::Minus, 1);
                return {};
            case '^':
                push(TokenKind::Caret, 1);
                return {};
            case '!':
                if (n1 == '=' && n2 == '=')
                    push(TokenKind::NotEqEq, 3);
                else if (n1 == '=')
                    push(TokenKind::NotEq, 2);
                else
                    push(TokenKind::Not, 1);
                return {};
            case '=':
                if (n1 == '=' && n2 == '=')
                    push(TokenKind::EqEqEq, 3);
                else if (n1 == '=')
                    push(TokenKind::EqEq, 2);
                else if (n1 == '>')
                    push(TokenKind::Arrow, 2);
                else
                    return fail(pos_, "einzelnes '=' (Zuweisung wird nicht unterstützt)");
                return {};
            case '<':
                n1 == '=' ? push(TokenKind::Le, 2) : push(TokenKind::Lt, 1);
                return {};
            case '>':
                n1 == '=' ? push(TokenKind::Ge, 2) : push(TokenKind::Gt, 1);
                return {};
            case '&':
                n1 == '&' ? push(TokenKind::AndAnd, 2) : push(TokenKind::Amp, 1);
                return {};
            case '|':
                n1 == '|' ? push(TokenKind::OrOr, 2) : push(TokenKind::Pipe, 1);
                return {};
            case '.':
                if (has(pos_ + 1) && is_ascii_digit(n1)) return number();
                push(TokenKind::Dot, 1);
                return {};
            case '/':
                if (slash_is_division()) {
                    push(TokenKind::Slash, 1);
                    return {};
                }
                return regex();
            case '\'':
            case '"':
                return string();
            default:
                break;
        }
        if (is_ascii_digit(c)) return number();
        if (text::is_alphabetic(c) || c == '_' || c == '$') {
            identifier();
            return {};
        }
        std::string shown;
        text::append(shown, c);
        return fail(pos_, fmt::format("unerwartetes Zeichen '{}'", shown));
    }

    std::expected<void, SyntaxError> number() {
        const std::size_t start = pos_;
        std::string digits;
        bool is_real = false;
        while (has(pos_) && is_ascii_digit(chars_[pos_]))
            digits.push_back(static_cast<char>(chars_[pos_++]));
        if (at(pos_) == '.' && has(pos_ + 1) && is_ascii_digit(chars_[pos_ + 1])) {
            is_real = true;
            digits.push_back('.');
            ++pos_;
            while (has(pos_) && is_ascii_digit(chars_[pos_]))
                digits.push_back(static_cast<char>(chars_[pos_++]));
        }
        if (at(pos_) == 'e' || at(pos_) == 'E') {
            std::size_t p = pos_ + 1;
            if (at(p) == '+' || at(p) == '-') ++p;
            if (has(p) && is_ascii_digit(chars_[p])) {
                is_real = true;
                digits.push_back('e');
                for (std::size_t q = pos_ + 1; q < p; ++q)
                    digits.push_back(static_cast<char>(chars_[q]));
                pos_ = p;
                while (has(pos_) && is_ascii_digit(chars_[pos_]))
                    digits.push_back(static_cast<char>(chars_[pos_++]));
            }
        }
        Token token;
        if (is_real) {
            token.kind = TokenKind::Real;
            // Out of a double's range the literal is infinity or zero.
            token.real = tovik_common::text::read_double(digits).value_or(0.0);
        } else {
            token.kind = TokenKind::Int;
            const auto [end, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), token.integer);
            if (ec != std::errc() || end != digits.data() + digits.size())
                return fail(start, "ungültige Zahl");
        }
        tokens_.push_back(std::move(token));
        return {};
    }

    // Exactly `width` characters after pos_ as a hexadecimal number (one
    // leading '+' tolerated); -1 when they are missing or not such a number.
    long hex_escape(std::size_t width) const {
        if (pos_ + width > chars_.size()) return -1;
        std::size_t i = pos_;
        const std::size_t end = pos_ + width;
        if (chars_[i] == '+') ++i;
        if (i == end) return -1;
        long value = 0;
        for (; i < end; ++i) {
            const int d = hex_value(chars_[i]);
            if (d < 0) return -1;
            value = value * 16 + d;
        }
        return value;
    }

    std::expected<void, SyntaxError> string() {
        const std::size_t open = pos_;
        const char32_t quote = chars_[pos_++];
        std::string out;
        while (true) {
            if (!has(pos_)) return fail(open, "unbeendetes String-Literal");
            const char32_t c = chars_[pos_];
            if (c == quote) {
                ++pos_;
                break;
            }
            if (c != '\\') {
                text::append(out, c);
                ++pos_;
                continue;
            }
            if (!has(pos_ + 1)) return fail(pos_, "Escape am String-Ende");
            const char32_t e = chars_[pos_ + 1];
            pos_ += 2;
            switch (e) {
                case '0':
                    out.push_back('\0');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'v':
                    out.push_back('\v');
                    break;
                case 'u': {
                    const long v = hex_escape(4);
                    if (v < 0) return fail(pos_, "ungültiges \\u-Escape");
                    text::append(out,
                                 v >= 0xD800 && v <= 0xDFFF ? 0xFFFD : static_cast<char32_t>(v));
                    pos_ += 4;
                    break;
                }
                case 'x': {
                    const long v = hex_escape(2);
                    if (v < 0) return fail(pos_, "ungültiges \\x-Escape");
                    text::append(out, static_cast<char32_t>(v));
                    pos_ += 2;
                    break;
                }
                default:
                    text::append(out, e);
                    break;
            }
        }
        tokens_.push_back(Token::of(TokenKind::Str, std::move(out)));
        return {};
    }

    std::expected<void, SyntaxError> regex() {
        const std::size_t open = pos_++;
        std::string source;
        bool in_class = false;
        while (true) {
            if (!has(pos_)) return fail(open, "unbeendetes Regex-Literal");
            const char32_t c = chars_[pos_];
            if (c == '\\') {
                if (!has(pos_ + 1)) return fail(open, "unbeendetes Regex-Literal");
                text::append(source, c);
                text::append(source, chars_[pos_ + 1]);
                pos_ += 2;
                continue;
            }
            ++pos_;
            if (c == '/' && !in_class) break;
            if (c == '[')
                in_class = true;
            else if (c == ']')
                in_class = false;
            text::append(source, c);
        }
        std::string flags;
        while (has(pos_) && ((chars_[pos_] >= 'a' && chars_[pos_] <= 'z') ||
                             (chars_[pos_] >= 'A' && chars_[pos_] <= 'Z')))
            flags.push_back(static_cast<char>(chars_[pos_++]));
        tokens_.push_back(Token::of(TokenKind::Regex, std::move(source), std::move(flags)));
        return {};
    }

    void identifier() {
        std::string name;
        text::append(name, chars_[pos_++]);
        while (has(pos_)) {
            const char32_t c = chars_[pos_];
            if (!(text::is_alphabetic(c) || text::is_number(c) || c == '_' || c == '$')) break;
            text::append(name, c);
            ++pos_;
        }
        if (name == "true")
            tokens_.push_back(Token::of(TokenKind::True));
        else if (name == "false")
            tokens_.push_back(Token::of(TokenKind::False));
        else if (name == "null")
            tokens_.push_back(Token::of(TokenKind::Null));
        else
            tokens_.push_back(Token::of(TokenKind::Ident, std::move(name)));
    }

    std::string_view source_;
    std::vector<char32_t> chars_;
    std::size_t pos_ = 0;
    std::vector<Token> tokens_;
};

}  // namespace

bool Token::operator==(const Token& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case TokenKind::Int:
            return integer == other.integer;
        case TokenKind::Real:
            return real == other.real;
        case TokenKind::Str:
        case TokenKind::Ident:
            return text == other.text;
        case TokenKind::Regex:
            return text == other.text && flags == other.flags;
        default:
            return true;
    }
}

std::string Token::debug() const {
    const std::string_view name = KIND_NAMES[static_cast<std::size_t>(kind)];
    switch (kind) {
        case TokenKind::Int:
            return fmt::format("{}({})", name, integer);
        case TokenKind::Real:
            return fmt::format("{}({})", name, value::number_debug(real));
        case TokenKind::Str:
        case TokenKind::Ident:
            return fmt::format("{}({})", name, value::quoted_debug(text));
        case TokenKind::Regex:
            return fmt::format("Regex {{ source: {}, flags: {} }}", value::quoted_debug(text),
                               value::quoted_debug(flags));
        default:
            return std::string(name);
    }
}

std::string debug_optional(const std::optional<Token>& token) {
    return token ? fmt::format("Some({})", token->debug()) : std::string("None");
}

SyntaxError err(std::string_view source, std::size_t position, std::string message) {
    return SyntaxError{std::move(message), std::string(source), position};
}

std::expected<std::vector<Token>, SyntaxError> tokenize(std::string_view text) {
    return Scanner(text).run();
}

}  // namespace zandor_expr::lexer
