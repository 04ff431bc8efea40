#include <zandor_model/parser.hpp>

#include <optional>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <tovik_common/expected.hpp>
#include <tovik_common/utf8.hpp>

namespace zandor_model::parser {

namespace {

enum class Tok : std::uint8_t { Ident, LBrace, RBrace, Colon, Semi, Question, Star, Plus };

struct Token {
    Tok kind;
    std::string text;  // Ident
};

constexpr std::string_view TOK_NAMES[] = {"Ident", "LBrace",   "RBrace", "Colon",
                                          "Semi",  "Question", "Star",   "Plus"};

std::string shown(const Token& t) {
    if (t.kind != Tok::Ident) return std::string(TOK_NAMES[static_cast<int>(t.kind)]);
    std::string out = "Ident(\"";
    for (char c : t.text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\")";
}

std::string shown(const Token* t) {
    return t ? fmt::format("Some({})", shown(*t)) : std::string("None");
}

bool is_space(char32_t c) {
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_alnum(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
           (mask & (U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

std::optional<Tok> punctuation(char32_t c) {
    switch (c) {
        case '{':
            return Tok::LBrace;
        case '}':
            return Tok::RBrace;
        case ':':
            return Tok::Colon;
        case ';':
            return Tok::Semi;
        case '?':
            return Tok::Question;
        case '*':
            return Tok::Star;
        case '+':
            return Tok::Plus;
        default:
            return std::nullopt;
    }
}

char32_t next_char(std::string_view s, std::size_t& pos) {
    char32_t cp;
    const std::size_t len = tovik_common::utf8::decode(s.data() + pos, s.data() + s.size(), cp);
    if (len == 0) {
        ++pos;
        return tovik_common::utf8::REPLACEMENT;
    }
    pos += len;
    return cp;
}

std::expected<std::vector<Token>, ModelError> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        const char32_t c = next_char(text, next);
        if (c == '%') {
            const std::size_t eol = text.find('\n', pos);
            pos = eol == std::string_view::npos ? text.size() : eol;
            continue;
        }
        if (is_space(c)) {
            pos = next;
            continue;
        }
        if (auto p = punctuation(c)) {
            tokens.push_back({*p, {}});
            pos = next;
            continue;
        }
        if (is_alnum(c) || c == '_' || c == '.') {
            std::size_t end = next;
            while (end < text.size()) {
                std::size_t after = end;
                const char32_t d = next_char(text, after);
                if (!(is_alnum(d) || d == '_' || d == '.' || d == '<' || d == '>')) break;
                end = after;
            }
            tokens.push_back({Tok::Ident, std::string(text.substr(pos, end - pos))});
            pos = end;
            continue;
        }
        std::string ch;
        tovik_common::utf8::append(ch, c);
        return std::unexpected(
            ModelError::parse(fmt::format("unerwartetes Zeichen '{}' in .mdl-Quelle", ch)));
    }
    return tokens;
}

struct KindName {
    std::string_view name;
    PropertyKind kind;
};

constexpr KindName KIND_NAMES[] = {
    {"String", PropertyKind::String},
    {"Integer", PropertyKind::Integer},
    {"Decimal", PropertyKind::Decimal},
    {"Boolean", PropertyKind::Boolean},
    {"List<String>", PropertyKind::ListOfString},
    {"List<List<String>>", PropertyKind::ListOfListString},
    {"Set<String>", PropertyKind::SetOfString},
};

std::string last_segment(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

class Reader {
  public:
    explicit Reader(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    std::expected<std::vector<TypeDef>, ModelError> run() {
        std::vector<TypeDef> types;
        while (pos_ < tokens_.size()) {
            const Token& t = tokens_[pos_];
            if (t.kind == Tok::Ident && (t.text == "package" || t.text == "import")) {
                while (pos_ < tokens_.size() && tokens_[pos_].kind != Tok::Semi) ++pos_;
                ++pos_;
                continue;
            }
            if (t.kind == Tok::Ident && t.text == "type") {
                ++pos_;
                types.push_back(TOVIK_TRY(type()));
                continue;
            }
            return fail(fmt::format("Top-Level-Deklaration erwartet, gefunden {}", shown(t)));
        }
        return types;
    }

  private:
    const Token* peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
    const Token* take() { return pos_ < tokens_.size() ? &tokens_[pos_++] : nullptr; }
    bool take_if(Tok kind) {
        if (peek() && peek()->kind == kind) {
            ++pos_;
            return true;
        }
        return false;
    }

    static std::unexpected<ModelError> fail(std::string message) {
        return std::unexpected(ModelError::parse(std::move(message)));
    }

    std::expected<std::string, ModelError> identifier(std::string_view label) {
        const Token* t = take();
        if (!t || t->kind != Tok::Ident)
            return fail(fmt::format("{} erwartet, gefunden {}", label, shown(t)));
        return t->text;
    }

    std::expected<TypeDef, ModelError> type() {
        TypeDef def;
        def.name = TOVIK_TRY(identifier("Typname"));
        if (peek() && peek()->kind == Tok::Ident && peek()->text == "extends") {
            ++pos_;
            def.parent = last_segment(TOVIK_TRY(identifier("Elterntyp")));
        }
        if (!take_if(Tok::LBrace))
            return fail(fmt::format("'{{' nach Typkopf '{}' erwartet", def.name));
        while (true) {
            const Token* t = take();
            if (t && t->kind == Tok::RBrace) return def;
            if (t && t->kind == Tok::Ident && t->text == "property") {
                def.properties.push_back(TOVIK_TRY(property()));
            } else if (t && t->kind == Tok::Ident && t->text == "link") {
                def.links.push_back(TOVIK_TRY(link()));
            } else {
                return fail(fmt::format("Member oder '}}' in Typ '{}' erwartet, gefunden {}",
                                        def.name, shown(t)));
            }
        }
    }

    std::expected<PropertyDef, ModelError> property() {
        PropertyDef p;
        p.name = TOVIK_TRY(identifier("Property-Name"));
        if (!take_if(Tok::Colon))
            return fail(fmt::format("':' nach Property '{}' erwartet", p.name));
        const std::string kind = TOVIK_TRY(identifier("Property-Typ"));
        bool known = false;
        for (const KindName& k : KIND_NAMES) {
            if (k.name == kind) {
                p.kind = k.kind;
                known = true;
            }
        }
        if (!known) return fail(fmt::format("unbekannter Property-Typ '{}'", kind));
        if (!take_if(Tok::Semi))
            return fail(fmt::format("';' nach Property '{}' erwartet", p.name));
        return p;
    }

    std::expected<LinkDef, ModelError> link() {
        LinkDef l;
        l.name = TOVIK_TRY(identifier("Link-Name"));
        if (!take_if(Tok::Colon)) return fail(fmt::format("':' nach Link '{}' erwartet", l.name));
        l.target = last_segment(TOVIK_TRY(identifier("Link-Ziel")));
        if (take_if(Tok::Question))
            l.multiplicity = Multiplicity::Optional;
        else if (take_if(Tok::Star))
            l.multiplicity = Multiplicity::Any;
        else if (take_if(Tok::Plus))
            l.multiplicity = Multiplicity::AtLeastOne;
        if (!take_if(Tok::Semi)) return fail(fmt::format("';' nach Link '{}' erwartet", l.name));
        return l;
    }

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
};

}  // namespace

std::expected<std::vector<TypeDef>, ModelError> parse_mdl(std::string_view text) {
    return Reader(TOVIK_TRY(tokenize(text))).run();
}

}  // namespace zandor_model::parser
