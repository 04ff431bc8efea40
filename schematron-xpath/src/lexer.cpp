#include <schematron_xpath/lexer.hpp>

#include <fmt/format.h>
#include <locale.h>
#include <unicode/uchar.h>
#include <tovik_common/text.hpp>
#include <tovik_common/utf8.hpp>

#include <cstdlib>

namespace schematron_xpath::lexer {
namespace {

namespace utf8 = tovik_common::utf8;
using tovik_common::text::debug_quoted;
using tovik_common::text::is_ascii_digit;

constexpr std::string_view KIND_NAMES[] = {
    "Name",       "NsWildcard", "LocalWildcard",
    "Star",       "IntLit",     "DecLit",
    "DblLit",     "StrLit",     "Comma",
    "LParen",     "RParen",     "LBracket",
    "RBracket",   "Dot",        "DotDot",
    "At",         "Dollar",     "Pipe",
    "Plus",       "Minus",      "Eq",
    "Neq",        "Lt",         "Le",
    "Gt",         "Ge",         "LtLt",
    "GtGt",       "Slash",      "DoubleSlash",
    "ColonColon", "Question",   "Eof",
};
static_assert(std::size(KIND_NAMES) == static_cast<std::size_t>(TokKind::Eof) + 1);

// Decodes UTF-8 into code points; a malformed sequence becomes U+FFFD, which
// then fails as an unexpected character.
std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(utf8::next_loose(text, i));
    return out;
}

std::string utf8_of(std::u32string_view chars) {
    std::string out;
    for (char32_t c : chars) utf8::append(out, c);
    return out;
}

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Below U+0080 the Unicode properties come down to these few characters.
bool is_white_space(char32_t c) {
    if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}
bool is_alphabetic(char32_t c) {
    if (c < 0x80) return is_ascii_letter(c);
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}
bool is_numeric(char32_t c) {
    if (c < 0x80) return is_ascii_digit(c);
    auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}
bool is_name_start(char32_t c) { return is_ascii_letter(c) || c == '_' || is_alphabetic(c); }
bool is_name_char(char32_t c) {
    return c == '-' || c == '.' || c == '_' || is_alphabetic(c) || is_numeric(c);
}

value::Error syntax_error(std::string message) {
    return value::Error{"XPST0003", std::move(message)};
}

// Reads a double literal independently of the process locale.
double read_double(const std::string& text, bool& ok) {
    static locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    double value = strtod_l(text.c_str(), &end, c_locale);
    ok = end == text.c_str() + text.size() && !text.empty();
    return value;
}

// Digits as a signed 128-bit integer; none when the value does not fit.
std::optional<value::Int128> read_int128(std::u32string_view digits) {
    constexpr value::Int128 MAX =
        static_cast<value::Int128>((~static_cast<value::UInt128>(0)) >> 1);
    value::Int128 value = 0;
    for (char32_t d : digits) {
        int digit = static_cast<int>(d - '0');
        if (value > (MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

class Lexer {
  public:
    explicit Lexer(std::u32string chars) : s_(std::move(chars)) {}

    std::expected<std::vector<Tok>, value::Error> run() {
        std::vector<Tok> out;
        while (true) {
            while (pos_ < s_.size() && is_white_space(s_[pos_])) ++pos_;
            if (pos_ >= s_.size()) break;
            char32_t c = s_[pos_];
            if (c == '(' && at(1) == ':') {
                if (!skip_comment()) return std::unexpected(syntax_error("unterminated comment"));
                continue;
            }
            if (is_name_start(c)) {
                out.push_back(read_name());
                continue;
            }
            if (c == '*') {
                if (at(1) == ':' && has(2) && is_name_start(at(2))) {
                    pos_ += 2;
                    out.push_back(Tok::local_wildcard(read_name_part()));
                } else {
                    ++pos_;
                    out.push_back(Tok::simple(TokKind::Star));
                }
                continue;
            }
            if (is_ascii_digit(c) || (c == '.' && has(1) && is_ascii_digit(at(1)))) {
                auto tok = read_number();
                if (!tok) return std::unexpected(std::move(tok).error());
                out.push_back(std::move(*tok));
                continue;
            }
            if (c == '"' || c == '\'') {
                auto tok = read_string(c);
                if (!tok) return std::unexpected(std::move(tok).error());
                out.push_back(std::move(*tok));
                continue;
            }
            auto two = [&](char32_t next, TokKind both, TokKind one) {
                if (at(1) == next) {
                    pos_ += 2;
                    out.push_back(Tok::simple(both));
                } else {
                    ++pos_;
                    out.push_back(Tok::simple(one));
                }
            };
            switch (c) {
                case '(':
                    ++pos_;
                    out.push_back(Tok::simple(TokKind::LParen));
                    continue;
                case '.':
                    two('.', TokKind::DotDot, TokKind::Dot);
                    continue;
                case '/':
                    two('/', TokKind::DoubleSlash, TokKind::Slash);
                    continue;
                case ':':
                    if (at(1) != ':') return std::unexpected(syntax_error("unexpected ':'"));
                    pos_ += 2;
                    out.push_back(Tok::simple(TokKind::ColonColon));
                    continue;
                case '!':
                    if (at(1) != '=') return std::unexpected(syntax_error("unexpected '!'"));
                    pos_ += 2;
                    out.push_back(Tok::simple(TokKind::Neq));
                    continue;
                case '<':
                    if (at(1) == '<') {
                        two('<', TokKind::LtLt, TokKind::Lt);
                    } else {
                        two('=', TokKind::Le, TokKind::Lt);
                    }
                    continue;
                case '>':
                    if (at(1) == '>') {
                        two('>', TokKind::GtGt, TokKind::Gt);
                    } else {
                        two('=', TokKind::Ge, TokKind::Gt);
                    }
                    continue;
                default:
                    break;
            }
            TokKind single;
            switch (c) {
                case '$':
                    single = TokKind::Dollar;
                    break;
                case ')':
                    single = TokKind::RParen;
                    break;
                case '+':
                    single = TokKind::Plus;
                    break;
                case ',':
                    single = TokKind::Comma;
                    break;
                case '-':
                    single = TokKind::Minus;
                    break;
                case '=':
                    single = TokKind::Eq;
                    break;
                case '?':
                    single = TokKind::Question;
                    break;
                case '@':
                    single = TokKind::At;
                    break;
                case '[':
                    single = TokKind::LBracket;
                    break;
                case ']':
                    single = TokKind::RBracket;
                    break;
                case '|':
                    single = TokKind::Pipe;
                    break;
                default: {
                    std::string shown;
                    utf8::append(shown, c);
                    return std::unexpected(
                        syntax_error(fmt::format("unexpected character '{}'", shown)));
                }
            }
            ++pos_;
            out.push_back(Tok::simple(single));
        }
        out.push_back(Tok::simple(TokKind::Eof));
        return out;
    }

  private:
    bool has(std::size_t ahead) const { return pos_ + ahead < s_.size(); }
    char32_t at(std::size_t ahead) const { return has(ahead) ? s_[pos_ + ahead] : U'\0'; }

    // Nested "(: ... :)"; false when the text ends inside.
    bool skip_comment() {
        pos_ += 2;
        int level = 1;
        while (pos_ < s_.size()) {
            if (s_[pos_] == '(' && at(1) == ':') {
                ++level;
                pos_ += 2;
            } else if (s_[pos_] == ':' && at(1) == ')') {
                pos_ += 2;
                if (--level == 0) return true;
            } else {
                ++pos_;
            }
        }
        return false;
    }

    std::string read_name_part() {
        std::size_t start = pos_;
        ++pos_;
        while (pos_ < s_.size() && is_name_char(s_[pos_])) ++pos_;
        return utf8_of(std::u32string_view(s_).substr(start, pos_ - start));
    }

    Tok read_name() {
        std::string first = read_name_part();
        if (at(0) == ':' && has(1)) {
            char32_t after = at(1);
            if (after == '*') {
                pos_ += 2;
                return Tok::ns_wildcard(std::move(first));
            }
            if (after != ':' && is_name_start(after)) {
                ++pos_;
                std::string local = read_name_part();
                return Tok::name(std::move(first), std::move(local));
            }
        }
        return Tok::name(std::nullopt, std::move(first));
    }

    std::expected<Tok, value::Error> read_number() {
        std::size_t start = pos_;
        while (pos_ < s_.size() && is_ascii_digit(s_[pos_])) ++pos_;
        bool has_dot = false;
        if (at(0) == '.' && at(1) != '.') {
            has_dot = true;
            ++pos_;
            while (pos_ < s_.size() && is_ascii_digit(s_[pos_])) ++pos_;
        }
        bool has_exponent = false;
        if (at(0) == 'e' || at(0) == 'E') {
            std::size_t digit_at = (at(1) == '+' || at(1) == '-') ? 2 : 1;
            if (is_ascii_digit(at(digit_at)) && has(digit_at)) {
                has_exponent = true;
                pos_ += digit_at;
                while (pos_ < s_.size() && is_ascii_digit(s_[pos_])) ++pos_;
            }
        }
        if (pos_ < s_.size()) {
            char32_t next = s_[pos_];
            if (is_ascii_letter(next) || next == '_' || is_alphabetic(next)) {
                std::string shown;
                utf8::append(shown, next);
                return std::unexpected(syntax_error(
                    fmt::format("numeric literal must not be followed by '{}'", shown)));
            }
        }
        std::u32string_view chars = std::u32string_view(s_).substr(start, pos_ - start);
        std::string text = utf8_of(chars);
        if (has_exponent) {
            bool ok = false;
            double value = read_double(text, ok);
            if (!ok) return std::unexpected(syntax_error(fmt::format("bad number {}", text)));
            return Tok::dbl_lit(value);
        }
        if (has_dot) return Tok::dec_lit(std::move(text));
        if (auto value = read_int128(chars)) return Tok::int_lit(*value);
        return Tok::dec_lit(std::move(text));
    }

    std::expected<Tok, value::Error> read_string(char32_t quote) {
        ++pos_;
        std::string value;
        while (true) {
            if (pos_ >= s_.size()) {
                return std::unexpected(syntax_error("unterminated string literal"));
            }
            char32_t c = s_[pos_];
            if (c == quote) {
                if (at(1) == quote) {
                    utf8::append(value, quote);
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return Tok::str_lit(std::move(value));
            }
            utf8::append(value, c);
            ++pos_;
        }
    }

    std::u32string s_;
    std::size_t pos_ = 0;
};

std::string int128_text(value::Int128 value) {
    if (value == 0) return "0";
    bool negative = value < 0;
    value::UInt128 magnitude = negative ? static_cast<value::UInt128>(-(value + 1)) + 1
                                        : static_cast<value::UInt128>(value);
    std::string digits;
    while (magnitude > 0) {
        digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    if (negative) digits.push_back('-');
    return std::string(digits.rbegin(), digits.rend());
}

// Shortest text that reads back as the same double, with at least one
// fractional digit ("1000.0", "0.5", "1e+300").
std::string double_text(double value) {
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

std::string_view kind_name(TokKind kind) { return KIND_NAMES[static_cast<std::size_t>(kind)]; }

Tok Tok::simple(TokKind kind) {
    Tok t;
    t.kind = kind;
    return t;
}
Tok Tok::name(std::optional<std::string> prefix, std::string local) {
    Tok t;
    t.kind = TokKind::Name;
    t.prefix = std::move(prefix);
    t.text = std::move(local);
    return t;
}
Tok Tok::ns_wildcard(std::string prefix) {
    Tok t;
    t.kind = TokKind::NsWildcard;
    t.text = std::move(prefix);
    return t;
}
Tok Tok::local_wildcard(std::string local) {
    Tok t;
    t.kind = TokKind::LocalWildcard;
    t.text = std::move(local);
    return t;
}
Tok Tok::int_lit(value::Int128 value) {
    Tok t;
    t.kind = TokKind::IntLit;
    t.int_value = value;
    return t;
}
Tok Tok::dec_lit(std::string text) {
    Tok t;
    t.kind = TokKind::DecLit;
    t.text = std::move(text);
    return t;
}
Tok Tok::dbl_lit(double value) {
    Tok t;
    t.kind = TokKind::DblLit;
    t.dbl_value = value;
    return t;
}
Tok Tok::str_lit(std::string value) {
    Tok t;
    t.kind = TokKind::StrLit;
    t.text = std::move(value);
    return t;
}

bool Tok::operator==(const Tok& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case TokKind::Name:
            return prefix == other.prefix && text == other.text;
        case TokKind::NsWildcard:
        case TokKind::LocalWildcard:
        case TokKind::DecLit:
        case TokKind::StrLit:
            return text == other.text;
        case TokKind::IntLit:
            return int_value == other.int_value;
        case TokKind::DblLit:
            return dbl_value == other.dbl_value;
        default:
            return true;
    }
}

bool Tok::is_keyword(std::string_view word) const {
    return kind == TokKind::Name && !prefix && text == word;
}

std::string Tok::display() const {
    std::string out(kind_name(kind));
    switch (kind) {
        case TokKind::Name:
            out += '(';
            if (prefix) {
                out += "Some(";
                out += debug_quoted(*prefix);
                out += ')';
            } else {
                out += "None";
            }
            out += ", ";
            out += debug_quoted(text);
            out += ')';
            break;
        case TokKind::NsWildcard:
        case TokKind::LocalWildcard:
        case TokKind::DecLit:
        case TokKind::StrLit:
            out += '(';
            out += debug_quoted(text);
            out += ')';
            break;
        case TokKind::IntLit:
            out += "(" + int128_text(int_value) + ")";
            break;
        case TokKind::DblLit:
            out += "(" + double_text(dbl_value) + ")";
            break;
        default:
            break;
    }
    return out;
}

std::expected<std::vector<Tok>, value::Error> tokenize(std::string_view text) {
    return Lexer(decode_utf8(text)).run();
}

}  // namespace schematron_xpath::lexer
