#include <zandor_parser/parse.hpp>

#include "int128.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include <tovik_common/expected.hpp>

namespace zandor_parser::parse {

using namespace zandor_parser::object;
using lexer::Token;

namespace {

bool is_keyword(const Token& t, std::string_view text) {
    auto k = std::get_if<lexer::TokKeyword>(&t);
    return k && k->text == text;
}

constexpr std::string_view ENDSTREAM = "endstream";

bool matches_at(ByteView data, std::size_t at, std::string_view text) {
    return at <= data.size() && data.size() - at >= text.size() &&
           std::memcmp(data.data() + at, text.data(), text.size()) == 0;
}

// First occurrence of text at or after from, or npos.
std::size_t find_from(ByteView data, std::size_t from, std::string_view text) {
    if (from > data.size()) return std::string_view::npos;
    auto it = std::search(data.begin() + static_cast<std::ptrdiff_t>(from), data.end(),
                          text.begin(), text.end());
    return it == data.end() ? std::string_view::npos : static_cast<std::size_t>(it - data.begin());
}

}  // namespace

namespace {
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};
}  // namespace

std::expected<CosValue, ParseError> Parser::parse_value() {
    const std::size_t start = lexer.pos;
    auto tok = TOVIK_TRY(lexer.next_token());
    if (!tok)
        return std::unexpected(ParseError::syntax(start, "Wert erwartet, Pufferende erreicht"));
    return parse_value_from(std::move(*tok));
}

std::expected<CosValue, ParseError> Parser::parse_value_from(Token first) {
    if (auto i = std::get_if<lexer::TokInt>(&first)) {
        if (i->value >= 0) {
            const std::size_t save = lexer.pos;
            auto second = lexer.next_token();
            if (second && *second) {
                auto g = std::get_if<lexer::TokInt>(&**second);
                if (g && g->value >= 0 && g->value <= 65535) {
                    auto third = lexer.next_token();
                    if (third && *third && is_keyword(**third, "R"))
                        return CosValue(ObjRef{static_cast<std::uint32_t>(i->value),
                                               static_cast<std::uint16_t>(g->value)});
                }
            }
            lexer.pos = save;
        }
        return CosValue(CosInt{i->value, std::move(i->source)});
    }
    if (auto r = std::get_if<lexer::TokReal>(&first))
        return CosValue(CosReal{r->value, std::move(r->source)});
    if (auto k = std::get_if<lexer::TokKeyword>(&first)) {
        if (k->text == "true") return CosValue(true);
        if (k->text == "false") return CosValue(false);
        if (k->text == "null") return CosValue();
        return std::unexpected(
            ParseError::syntax(lexer.pos, fmt::format("unerwartetes Schlüsselwort '{}'", k->text)));
    }
    if (auto nm = std::get_if<lexer::TokName>(&first)) return CosValue(std::move(nm->name));
    if (auto st = std::get_if<lexer::TokString>(&first)) return CosValue(st->string);
    if (std::holds_alternative<lexer::ArrayOpen>(first)) {
        if (depth_ >= MAX_NESTING)
            return std::unexpected(ParseError::syntax(lexer.pos, "Verschachtelung zu tief"));
        DepthGuard guard(depth_);
        CosArray items;
        while (true) {
            const std::size_t s = lexer.pos;
            auto tok = TOVIK_TRY(lexer.next_token());
            if (!tok) return std::unexpected(ParseError::syntax(s, "unbeendetes Array"));
            if (std::holds_alternative<lexer::ArrayClose>(*tok)) break;
            items.push_back(TOVIK_TRY(parse_value_from(std::move(*tok))));
        }
        return make_array(std::move(items));
    }
    if (std::holds_alternative<lexer::DictOpen>(first)) {
        if (depth_ >= MAX_NESTING)
            return std::unexpected(ParseError::syntax(lexer.pos, "Verschachtelung zu tief"));
        DepthGuard guard(depth_);
        CosDict dict;
        while (true) {
            const std::size_t s = lexer.pos;
            auto tok = TOVIK_TRY(lexer.next_token());
            if (!tok) return std::unexpected(ParseError::syntax(s, "unbeendetes Dictionary"));
            if (std::holds_alternative<lexer::DictClose>(*tok)) break;
            auto key = std::get_if<lexer::TokName>(&*tok);
            if (!key)
                return std::unexpected(ParseError::syntax(
                    s,
                    fmt::format("Name oder '>>' erwartet, gefunden {}", lexer::diagnostic(*tok))));
            CosName name = std::move(key->name);
            CosValue value = TOVIK_TRY(parse_value());
            dict.entries.push_back(CosDictEntry{std::move(name), std::move(value)});
        }
        const std::size_t save = lexer.pos;
        auto next = lexer.next_token();
        if (next && *next && is_keyword(**next, "stream"))
            return parse_stream_after_keyword(std::move(dict));
        lexer.pos = save;
        return make_dict(std::move(dict));
    }
    return std::unexpected(ParseError::syntax(
        lexer.pos, fmt::format("Wert erwartet, gefunden {}", lexer::diagnostic(first))));
}

std::expected<IndirectObject, ParseError> Parser::parse_indirect_at(std::size_t offset) {
    const ByteView data = lexer.data();
    lexer.pos = offset;
    lexer.skip_whitespace();
    auto t1 = TOVIK_TRY(lexer.next_token());
    auto num = t1 ? std::get_if<lexer::TokInt>(&*t1) : nullptr;
    if (!num) return std::unexpected(ParseError::syntax(offset, "Objektnummer erwartet"));
    auto t2 = TOVIK_TRY(lexer.next_token());
    auto gen = t2 ? std::get_if<lexer::TokInt>(&*t2) : nullptr;
    if (!gen) return std::unexpected(ParseError::syntax(lexer.pos, "Generationsnummer erwartet"));
    auto t3 = TOVIK_TRY(lexer.next_token());
    auto kw = t3 ? std::get_if<lexer::TokKeyword>(&*t3) : nullptr;
    if (!kw) return std::unexpected(ParseError::syntax(lexer.pos, "'obj' erwartet"));
    if (kw->text != "obj")
        return std::unexpected(
            ParseError::syntax(lexer.pos, fmt::format("'obj' erwartet, gefunden '{}'", kw->text)));
    if (num->value < 0 || gen->value < 0 || gen->value > 65535)
        return std::unexpected(ParseError::syntax(offset, "ungültige Objekt-/Generationsnummer"));

    IndirectObject obj;
    obj.num = static_cast<std::uint32_t>(num->value);
    obj.generation = static_cast<std::uint16_t>(gen->value);
    obj.header_preceded_by_eol =
        offset == 0 || (offset <= data.size() && lexer::is_eol(data[offset - 1]));
    const std::string canonical = fmt::format("{} {} obj", num->value, gen->value);
    obj.header_spacing_canonical = lexer.pos >= offset && lexer.pos - offset == canonical.size() &&
                                   matches_at(data, offset, canonical);
    obj.obj_keyword_followed_by_eol = lexer.pos < data.size() && lexer::is_eol(data[lexer.pos]);

    obj.value = TOVIK_TRY(parse_value());

    lexer.skip_whitespace();
    const std::size_t q = lexer.pos;
    auto end = TOVIK_TRY(lexer.next_token());
    if (end && is_keyword(*end, "endobj")) {
        obj.endobj_keyword_eol_compliant =
            q > 0 && lexer::is_eol(data[q - 1]) &&
            (lexer.pos >= data.size() || lexer::is_eol(data[lexer.pos]));
    } else {
        lexer.pos = q;
        obj.endobj_keyword_eol_compliant = false;
    }
    return obj;
}

std::expected<CosValue, ParseError> Parser::parse_stream_after_keyword(CosDict dict) {
    const ByteView data = lexer.data();
    const std::size_t n = data.size();
    const std::size_t P = lexer.pos;

    CosStream stream;
    std::size_t D = P;
    if (P < n && data[P] == '\n') {
        D = P + 1;
        stream.stream_keyword_crlf_compliant = true;
    } else if (P < n && data[P] == '\r') {
        if (P + 1 < n && data[P + 1] == '\n') {
            D = P + 2;
            stream.stream_keyword_crlf_compliant = true;
        } else {
            D = P + 1;
        }
    }

    std::optional<std::int64_t> length;
    if (const CosValue* lv = dict.get("Length")) {
        if (auto i = lv->as_int()) {
            length = i->value;
        } else if (auto r = lv->as_ref()) {
            auto resolved = resolver_.resolve(r->num, r->generation);
            if (resolved)
                if (auto ri = resolved->as_int()) length = ri->value;
        }
    }

    std::size_t K = std::string_view::npos;
    if (length) {
        const std::int64_t L = *length;
        std::size_t E = D;
        bool inside = true;
        if (L > 0) {
            if (static_cast<std::uint64_t>(L) > n - std::min(n, D))
                inside = false;
            else
                E = D + static_cast<std::size_t>(L);
        }
        if (inside && E <= n) {
            std::size_t e = E;
            while (e < n && lexer::is_whitespace(data[e])) ++e;
            if (matches_at(data, e, ENDSTREAM)) K = e;
        }
    }
    if (K == std::string_view::npos) {
        if (endstream_positions) {
            auto it = std::lower_bound(endstream_positions->begin(), endstream_positions->end(), D);
            K = it == endstream_positions->end() ? std::string_view::npos : *it;
        } else {
            K = find_from(data, D, ENDSTREAM);
            if (lexer.work) *lexer.work += (K == std::string_view::npos ? n : K) - std::min(D, n);
        }
        if (K == std::string_view::npos)
            return std::unexpected(ParseError::syntax(P, "endstream nicht gefunden"));
    }

    const i128 h = static_cast<i128>(K) - static_cast<i128>(D);
    const i128 g = length ? *length : 0;
    i128 eol = 0;
    if (K >= 2 && data[K - 2] == '\r' && data[K - 1] == '\n') {
        stream.endstream_keyword_eol_compliant = true;
        eol = (h - g >= 2) ? 2 : 1;
    } else if (K >= 1 && lexer::is_eol(data[K - 1])) {
        stream.endstream_keyword_eol_compliant = true;
        eol = 1;
    }
    const i128 real = h - eol;
    stream.real_length = real > 0 ? static_cast<std::size_t>(real) : 0;

    std::size_t end;
    if (length && *length >= 0 && static_cast<std::uint64_t>(*length) <= n - std::min(n, D))
        end = D + static_cast<std::size_t>(*length);
    else
        end = D + stream.real_length;
    end = std::clamp(end, std::min(D, n), n);
    const std::size_t begin = std::min(D, n);
    stream.raw.assign(data.begin() + static_cast<std::ptrdiff_t>(begin),
                      data.begin() + static_cast<std::ptrdiff_t>(end));
    stream.data_offset = D;
    stream.dict = std::move(dict);
    lexer.pos = K + ENDSTREAM.size();
    return make_stream(std::move(stream));
}

}  // namespace zandor_parser::parse
