#include <zandor_parser/lexer.hpp>

#include "int128.hpp"

#include <fmt/format.h>
#include <tovik_common/text.hpp>

#include <charconv>
#include <cstdlib>
#include <limits>

namespace zandor_parser::lexer {

using tovik_common::text::debug_quoted;

bool is_whitespace(std::uint8_t b) {
    return b == 0 || b == 9 || b == 10 || b == 12 || b == 13 || b == 32;
}
bool is_delimiter(std::uint8_t b) {
    switch (b) {
        case '%':
        case '(':
        case ')':
        case '/':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return is_whitespace(b);
    }
}
bool is_eol(std::uint8_t b) { return b == 10 || b == 13; }

namespace {

int hex_value(std::uint8_t b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    return -1;
}

// The escape after a backslash in a literal string, `i` at the byte after the
// backslash: appends what it stands for and returns the index after it.
std::size_t append_escape(ByteView data, std::size_t i, Bytes& out) {
    const std::size_t n = data.size();
    std::uint8_t e = data[i++];
    switch (e) {
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'b':
            out.push_back(8);
            break;
        case 'f':
            out.push_back(12);
            break;
        case '\n':
            break;
        case '\r':
            if (i < n && data[i] == '\n') ++i;
            break;
        default:
            if (e >= '0' && e <= '7') {
                unsigned v = e - '0';
                for (int k = 0; k < 2 && i < n && data[i] >= '0' && data[i] <= '7'; ++k)
                    v = v * 8 + (data[i++] - '0');
                out.push_back(static_cast<std::uint8_t>(v & 0xFF));
            } else {
                out.push_back(e);  // ( ) \ and any other byte stand for themselves
            }
    }
    return i;
}

// The integer that sign and digits spell, saturated at the 64-bit range.
std::int64_t saturated_int(std::string_view text) {
    bool negative = text[0] == '-';
    std::size_t start = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    u128 mag = 0;
    const u128 cap = static_cast<u128>(1) << 64;
    for (std::size_t k = start; k < text.size(); ++k) {
        mag = mag * 10 + static_cast<unsigned>(text[k] - '0');
        if (mag > cap) mag = cap;
    }
    if (negative)
        return mag >= (static_cast<u128>(1) << 63) ? std::numeric_limits<std::int64_t>::min()
                                                   : -static_cast<std::int64_t>(mag);
    return mag > static_cast<u128>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(mag);
}

// The double of a real's text (sign, digits, one point), or none.
std::optional<double> real_value(std::string_view text) {
    // Complete the text so that it reads as a decimal number.
    std::string conv(text);
    std::size_t dot = conv.find('.');
    if (dot == 0) {
        conv.insert(0, "0");
    } else if (dot == 1 && (conv[0] == '+' || conv[0] == '-')) {
        conv.insert(1, "0");
    } else if (dot + 1 == conv.size()) {
        conv += "0";
    }
    if (!conv.empty() && conv[0] == '+') conv.erase(0, 1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(conv.data(), conv.data() + conv.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too many digits for a double; strtod saturates sensibly.
        value = std::strtod(conv.c_str(), nullptr);
    } else if (ec != std::errc() || ptr != conv.data() + conv.size()) {
        return std::nullopt;
    }
    return value;
}

struct DiagVisitor {
    std::string operator()(const TokInt& t) const {
        return fmt::format("Int {{ value: {}, source: {} }}", t.value, debug_quoted(t.source));
    }
    std::string operator()(const TokReal& t) const {
        return fmt::format("Real {{ value: {}, source: {} }}", object::diagnostic_real(t.value),
                           debug_quoted(t.source));
    }
    std::string operator()(const TokKeyword& t) const {
        return "Keyword(" + debug_quoted(t.text) + ")";
    }
    std::string operator()(const TokName& t) const {
        return "Name(" + object::diagnostic(t.name) + ")";
    }
    std::string operator()(const TokString& t) const {
        return "String(" + object::diagnostic(*t.string) + ")";
    }
    std::string operator()(const ArrayOpen&) const { return "ArrayOpen"; }
    std::string operator()(const ArrayClose&) const { return "ArrayClose"; }
    std::string operator()(const DictOpen&) const { return "DictOpen"; }
    std::string operator()(const DictClose&) const { return "DictClose"; }
    std::string operator()(const BraceOpen&) const { return "BraceOpen"; }
    std::string operator()(const BraceClose&) const { return "BraceClose"; }
};

}  // namespace

std::string diagnostic(const Token& token) { return std::visit(DiagVisitor{}, token); }

void Lexer::skip_whitespace() {
    const std::size_t n = data_.size();
    while (pos < n) {
        std::uint8_t b = data_[pos];
        if (is_whitespace(b)) {
            ++pos;
        } else if (b == '%') {
            while (pos < n && !is_eol(data_[pos])) ++pos;
        } else {
            break;
        }
    }
}

std::expected<std::optional<Token>, ParseError> Lexer::next_token() {
    const std::size_t start = pos;
    auto result = read_token();
    if (work) {
        const std::size_t end = result ? pos : std::max(scan_end_, start);
        *work += end > start ? end - start : 0;
    }
    return result;
}

std::expected<std::optional<Token>, ParseError> Lexer::read_token() {
    skip_whitespace();
    scan_end_ = pos + 1;
    const std::size_t n = data_.size();
    if (pos >= n) return std::optional<Token>{};
    const std::size_t p = pos;
    const std::uint8_t c = data_[p];

    switch (c) {
        case '(':
            return read_literal_string(p);
        case '<':
            if (p + 1 < n && data_[p + 1] == '<') {
                pos = p + 2;
                return Token(DictOpen{});
            }
            return read_hex_string(p);
        case '>':
            if (p + 1 < n && data_[p + 1] == '>') {
                pos = p + 2;
                return Token(DictClose{});
            }
            return std::unexpected(ParseError::syntax(p, "einzelnes '>'"));
        case '[':
            pos = p + 1;
            return Token(ArrayOpen{});
        case ']':
            pos = p + 1;
            return Token(ArrayClose{});
        case '{':
            pos = p + 1;
            return Token(BraceOpen{});
        case '}':
            pos = p + 1;
            return Token(BraceClose{});
        case ')':
            return std::unexpected(
                ParseError::syntax(p, fmt::format("unerwartetes Byte 0x{:02X}", c)));
        case '/':
            return read_name(p);
        default:
            break;
    }
    if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) return read_number(p);
    return read_keyword(p);
}

// A literal string: balanced parentheses, escapes, line ends as LF.
std::expected<Token, ParseError> Lexer::read_literal_string(std::size_t p) {
    const std::size_t n = data_.size();
    object::CosString s;
    std::size_t i = p + 1;
    int depth = 1;
    while (true) {
        if (i >= n) {
            scan_end_ = n;
            return std::unexpected(ParseError::syntax(p, "unbeendeter Literal-String"));
        }
        std::uint8_t b = data_[i];
        if (b == '(') {
            ++depth;
            s.value.push_back(b);
            ++i;
        } else if (b == ')') {
            --depth;
            ++i;
            if (depth == 0) break;
            s.value.push_back(b);
        } else if (b == '\r') {
            s.value.push_back('\n');
            ++i;
            if (i < n && data_[i] == '\n') ++i;
        } else if (b == '\\') {
            if (i + 1 >= n) {
                scan_end_ = n;
                return std::unexpected(ParseError::syntax(p, "Escape am String-Ende"));
            }
            i = append_escape(data_, i + 1, s.value);
        } else {
            // A run of ordinary bytes is copied at once.
            std::size_t j = i + 1;
            while (j < n && data_[j] != '(' && data_[j] != ')' && data_[j] != '\\' &&
                   data_[j] != '\r')
                ++j;
            s.value.insert(s.value.end(), data_.begin() + static_cast<std::ptrdiff_t>(i),
                           data_.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    pos = i;
    return Token(TokString{std::make_shared<const object::CosString>(std::move(s))});
}

// A hexadecimal string: white space skipped, other non-hex bytes noted and skipped.
std::expected<Token, ParseError> Lexer::read_hex_string(std::size_t p) {
    const std::size_t n = data_.size();
    object::CosString s;
    s.is_hex = true;
    std::size_t i = p + 1;
    int high = -1;
    while (true) {
        if (i >= n) {
            scan_end_ = n;
            return std::unexpected(ParseError::syntax(p, "unbeendeter Hex-String"));
        }
        std::uint8_t b = data_[i++];
        if (b == '>') break;
        if (is_whitespace(b)) continue;
        int h = hex_value(b);
        if (h < 0) {
            s.contains_only_hex = false;
            continue;
        }
        ++s.hex_count;
        if (high < 0) {
            high = h;
        } else {
            s.value.push_back(static_cast<std::uint8_t>(high * 16 + h));
            high = -1;
        }
    }
    if (high >= 0) s.value.push_back(static_cast<std::uint8_t>(high * 16));
    pos = i;
    return Token(TokString{std::make_shared<const object::CosString>(std::move(s))});
}

// A name, with #hh escapes decoded.
std::expected<Token, ParseError> Lexer::read_name(std::size_t p) {
    const std::size_t n = data_.size();
    object::CosName name;
    std::size_t i = p + 1;
    while (i < n && !is_delimiter(data_[i])) {
        std::uint8_t b = data_[i];
        if (b == '#' && i + 2 < n && hex_value(data_[i + 1]) >= 0 && hex_value(data_[i + 2]) >= 0) {
            name.bytes.push_back(
                static_cast<std::uint8_t>(hex_value(data_[i + 1]) * 16 + hex_value(data_[i + 2])));
            i += 3;
        } else {
            name.bytes.push_back(b);
            ++i;
        }
    }
    pos = i;
    return Token(TokName{std::move(name)});
}

// An integer (saturated at the 64-bit range) or a real: sign, digits, at most one point.
std::expected<Token, ParseError> Lexer::read_number(std::size_t p) {
    const std::size_t n = data_.size();
    const std::uint8_t c = data_[p];
    std::size_t i = p;
    if (c == '+' || c == '-') ++i;
    bool point = false;
    while (i < n) {
        std::uint8_t b = data_[i];
        if (b >= '0' && b <= '9') {
            ++i;
        } else if (b == '.' && !point) {
            point = true;
            ++i;
        } else {
            break;
        }
    }
    std::string text(reinterpret_cast<const char*>(data_.data() + p), i - p);
    // A sign or a point alone is no number.
    if (i - p == 1 && (c < '0' || c > '9'))
        return std::unexpected(ParseError::syntax(p, fmt::format("ungültige Zahl '{}'", text)));
    if (!point) {
        const std::int64_t value = saturated_int(text);
        pos = i;
        return Token(TokInt{value, std::move(text)});
    }
    auto value = real_value(text);
    if (!value)
        return std::unexpected(ParseError::syntax(p, fmt::format("ungültige Zahl '{}'", text)));
    pos = i;
    return Token(TokReal{*value, std::move(text)});
}

// Any other byte starts a keyword, which runs to the next delimiter.
std::expected<Token, ParseError> Lexer::read_keyword(std::size_t p) {
    const std::size_t n = data_.size();
    std::size_t i = p;
    while (i < n && !is_delimiter(data_[i])) ++i;
    pos = i;
    return Token(TokKeyword{latin1_to_utf8(data_.subspan(p, i - p))});
}

}  // namespace zandor_parser::lexer
