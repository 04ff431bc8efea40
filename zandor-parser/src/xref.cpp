#include <zandor_parser/xref.hpp>

#include <fmt/format.h>

#include <cstring>
#include <vector>

#include <tovik_common/expected.hpp>
#include <zandor_parser/lexer.hpp>
#include <zandor_parser/parse.hpp>

namespace zandor_parser::xref {

using namespace zandor_parser::object;

namespace {

std::string some_or_none(const std::optional<lexer::Token>& t) {
    return t ? "Some(" + lexer::diagnostic(*t) + ")" : "None";
}

const lexer::TokInt* as_int(const std::optional<lexer::Token>& t) {
    return t ? std::get_if<lexer::TokInt>(&*t) : nullptr;
}

}  // namespace

std::optional<std::uint64_t> find_startxref(ByteView data) {
    static constexpr std::string_view KEY = "startxref";
    const std::size_t n = data.size();
    const std::size_t window = n > 2048 ? n - 2048 : 0;
    if (n < KEY.size()) return std::nullopt;
    for (std::size_t at = n - KEY.size() + 1; at-- > window;) {
        if (std::memcmp(data.data() + at, KEY.data(), KEY.size()) != 0) continue;
        lexer::Lexer lex(data, at + KEY.size());
        auto tok = lex.next_token();
        if (!tok || !*tok) return std::nullopt;
        auto i = std::get_if<lexer::TokInt>(&**tok);
        if (!i || i->value < 0) return std::nullopt;
        return static_cast<std::uint64_t>(i->value);
    }
    return std::nullopt;
}

std::expected<CosDict, ParseError> parse_xref_table(ByteView data, std::size_t pos,
                                                    XrefTable& table) {
    lexer::Lexer lex(data, pos);
    auto first = TOVIK_TRY(lex.next_token());
    auto kw = first ? std::get_if<lexer::TokKeyword>(&*first) : nullptr;
    if (!kw || kw->text != "xref")
        return std::unexpected(ParseError::syntax(
            pos, fmt::format("'xref' erwartet, gefunden {}", some_or_none(first))));
    table.has_table = true;

    // One line end (CR, LF or CR LF) and then a digit.
    {
        std::size_t i = lex.pos;
        const std::size_t n = data.size();
        bool ok = false;
        if (i < n && data[i] == '\r') {
            ++i;
            if (i < n && data[i] == '\n') ++i;
            ok = true;
        } else if (i < n && data[i] == '\n') {
            ++i;
            ok = true;
        }
        if (!ok || i >= n || data[i] < '0' || data[i] > '9') table.xref_eol_markers_comply = false;
    }

    while (true) {
        const std::size_t s = lex.pos;
        auto tok = TOVIK_TRY(lex.next_token());
        if (tok) {
            if (auto k = std::get_if<lexer::TokKeyword>(&*tok); k && k->text == "trailer") {
                parse::NoResolver none;
                parse::Parser parser(data, none, lex.pos);
                CosValue value = TOVIK_TRY(parser.parse_value());
                auto dict = value.as_dict();
                if (!dict)
                    return std::unexpected(ParseError::syntax(s, "Trailer ist kein Dictionary"));
                return *dict;
            }
            if (auto a = std::get_if<lexer::TokInt>(&*tok)) {
                const std::int64_t first_num = a->value;
                auto count_tok = TOVIK_TRY(lex.next_token());
                auto c = as_int(count_tok);
                if (!c)
                    return std::unexpected(
                        ParseError::syntax(lex.pos, "Subsektion: Anzahl erwartet"));
                const std::int64_t count = c->value;
                {
                    lexer::Lexer ws(data, s);
                    while (ws.pos < data.size() && lexer::is_whitespace(data[ws.pos])) ++ws.pos;
                    const std::string expect = fmt::format("{} {}", first_num, count);
                    if (data.size() - ws.pos < expect.size() ||
                        std::memcmp(data.data() + ws.pos, expect.data(), expect.size()) != 0)
                        table.subsection_header_space_separated = false;
                }
                if (first_num < 0 || count < 0)
                    return std::unexpected(ParseError::syntax(s, "negative Subsektion"));
                for (std::int64_t k = 0; k < count; ++k) {
                    const std::size_t t = lex.pos;
                    auto off_tok = TOVIK_TRY(lex.next_token());
                    auto off = as_int(off_tok);
                    if (!off)
                        return std::unexpected(
                            ParseError::syntax(t, "XRef-Eintrag: Offset erwartet"));
                    auto gen_tok = TOVIK_TRY(lex.next_token());
                    auto gen = as_int(gen_tok);
                    if (!gen)
                        return std::unexpected(
                            ParseError::syntax(t, "XRef-Eintrag: Generation erwartet"));
                    auto type_tok = TOVIK_TRY(lex.next_token());
                    auto type = type_tok ? std::get_if<lexer::TokKeyword>(&*type_tok) : nullptr;
                    if (!type || (type->text != "n" && type->text != "f"))
                        return std::unexpected(ParseError::syntax(
                            t,
                            fmt::format("XRef-Eintragstyp ungültig: {}", some_or_none(type_tok))));
                    const auto num = static_cast<std::uint32_t>(
                        static_cast<std::uint64_t>(first_num) + static_cast<std::uint64_t>(k));
                    const std::uint16_t g = (gen->value < 0 || gen->value > 65535)
                                                ? 65535
                                                : static_cast<std::uint16_t>(gen->value);
                    if (type->text == "n")
                        table.add(
                            num,
                            InUse{off->value < 0 ? 0 : static_cast<std::uint64_t>(off->value), g});
                    else
                        table.add(num, Free{});
                }
                continue;
            }
        }
        return std::unexpected(ParseError::syntax(
            s, fmt::format("XRef-Subsektion oder 'trailer' erwartet, gefunden {}",
                           some_or_none(tok))));
    }
}

std::expected<void, ParseError> parse_xref_stream(const CosDict& dict, ByteView decoded,
                                                  XrefTable& table) {
    table.has_stream = true;
    const CosValue* size_v = dict.get("Size");
    if (!size_v || !size_v->as_int())
        return std::unexpected(ParseError::xref("XRef-Stream ohne /Size"));
    const std::int64_t size = size_v->as_int()->value;

    const CosValue* w_v = dict.get("W");
    if (!w_v || !w_v->as_array()) return std::unexpected(ParseError::xref("XRef-Stream ohne /W"));
    std::vector<std::uint64_t> widths;
    for (const auto& e : *w_v->as_array())
        if (auto i = e.as_int()) widths.push_back(static_cast<std::uint64_t>(i->value));
    bool bad = widths.size() < 3;
    std::uint64_t row = 0;
    for (auto w : widths) {
        if (w > 8) bad = true;
        if (!bad) row += w;
    }
    if (bad) {
        std::string list = "[";
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (i) list += ", ";
            list += fmt::format("{}", widths[i]);
        }
        list += "]";
        return std::unexpected(ParseError::xref(fmt::format("ungültiges /W {}", list)));
    }
    if (row == 0) return std::unexpected(ParseError::xref("/W summiert zu 0"));

    std::vector<std::int64_t> index;
    const CosValue* idx_v = dict.get("Index");
    if (idx_v && idx_v->as_array()) {
        for (const auto& e : *idx_v->as_array())
            if (auto i = e.as_int()) index.push_back(i->value);
    } else {
        index = {0, size};
    }

    const std::size_t rows = decoded.size() / row;
    std::size_t next_row = 0;
    auto field = [&](std::size_t row_start, std::size_t skip, std::uint64_t width) {
        std::uint64_t v = 0;
        for (std::uint64_t b = 0; b < width; ++b) v = (v << 8) | decoded[row_start + skip + b];
        return v;
    };
    for (std::size_t p = 0; p < index.size(); p += 2) {
        if (p + 1 >= index.size()) return std::unexpected(ParseError::xref("/Index ungerade"));
        const std::int64_t first = index[p];
        const std::int64_t count = index[p + 1];
        // A count can be no larger than the rows left; the loop stops there.
        for (std::int64_t k = 0; k < count; ++k) {
            if (next_row >= rows) return std::unexpected(ParseError::xref("XRef-Stream zu kurz"));
            const std::size_t start = next_row * row;
            ++next_row;
            const std::uint64_t type = widths[0] == 0 ? 1 : field(start, 0, widths[0]);
            const std::uint64_t f2 = field(start, widths[0], widths[1]);
            const std::uint64_t f3 = field(start, widths[0] + widths[1], widths[2]);
            const auto num = static_cast<std::uint32_t>(static_cast<std::uint64_t>(first) +
                                                        static_cast<std::uint64_t>(k));
            if (type == 0)
                table.add(num, Free{});
            else if (type == 1)
                table.add(num, InUse{f2, static_cast<std::uint16_t>(f3 & 0xFFFF)});
            else if (type == 2)
                table.add(num, Compressed{static_cast<std::uint32_t>(f2),
                                          static_cast<std::uint32_t>(f3)});
        }
    }
    return {};
}

}  // namespace zandor_parser::xref
