// Character data, CDATA sections, comments and processing instructions.
#include <fmt/format.h>

#include <cstring>

#include <tovik_common/text.hpp>
#include <tovik_xml/chvalid.hpp>
#include <tovik_xml/parser/ctxt.hpp>
#include <tovik_xml/parser/error_messages.hpp>

namespace tovik_xml::parser::ctxt {

using chvalid::is_char_val;
using error_messages::err_string;

namespace {
std::string first_50_bytes(std::string_view text) {
    if (text.size() <= 50) return std::string(text);
    std::size_t cut = 50;
    if (!tovik_common::text::is_char_boundary(text, cut)) {
        while (cut > 0 && !tovik_common::text::is_char_boundary(text, cut)) --cut;
        return std::string(text.substr(0, cut)) + "\xEF\xBF\xBD";
    }
    return std::string(text.substr(0, cut));
}
bool plain_byte(unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7F); }
}  // namespace

void ParserCtxt::characters(std::string_view text, bool blank) {
    if (!events_on()) return;
    if (keep_blanks) {
        with_sax([&](sax::SaxHandler& h) { h.characters(*this, text); });
        return;
    }
    bool ignorable = true;
    if (space_stack.empty() || space_stack.back() == -2 || space_stack.back() == 1)
        ignorable = false;
    if (ignorable && !blank) {
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                ignorable = false;
                break;
            }
    }
    if (ignorable && (node_stack.empty() || !document)) ignorable = false;
    if (ignorable) {
        const tree::Node& el = document->node(node_stack.back());
        bool decided = false;
        if (el.name) {
            std::optional<std::string_view> pfx;
            if (el.ns) {
                const tree::Ns& ns = document->ns(el.ns);
                if (ns.prefix) pfx = ns.prefix.view();
            }
            const tree::ElementDecl* decl = nullptr;
            if (document->int_subset)
                decl = document->int_subset->element_desc(el.name.view(), pfx);
            if (!decl && document->ext_subset)
                decl = document->ext_subset->element_desc(el.name.view(), pfx);
            if (decl) {
                if (decl->kind == tree::ELEMENT_TYPE_ELEMENT) {
                    decided = true;
                } else if (decl->kind == tree::ELEMENT_TYPE_ANY ||
                           decl->kind == tree::ELEMENT_TYPE_MIXED) {
                    ignorable = false;
                    decided = true;
                }
            }
        }
        if (!decided) {
            unsigned char c = cur_byte();
            if (c != '<' && c != '\r') {
                ignorable = false;
            } else if (c == '<' && nxt(1) == '/' && el.first_child == 0) {
                ignorable = false;
            } else if (el.last_child != 0) {
                if (document->node(el.last_child).kind == tree::TEXT_NODE)
                    ignorable = false;
                else if (el.first_child == 0)
                    ignorable = true;
                else if (document->node(el.first_child).kind == tree::TEXT_NODE)
                    ignorable = false;
            } else {
                ignorable = el.kind == tree::ELEMENT_NODE || !el.content;
            }
        }
    }
    if (ignorable) return;
    with_sax([&](sax::SaxHandler& h) { h.characters(*this, text); });
    if (space_stack.empty())
        space_stack.push_back(-2);
    else if (space_stack.back() == -1)
        space_stack.back() = -2;
}

namespace {
bool eight_spaces(const char* at) {
    constexpr std::uint64_t SPACES = 0x2020202020202020u;
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word == SPACES;
}
}  // namespace

void ParserCtxt::parse_char_data_internal() {
    ParserInput& in = input();
    const std::string& buf = in.buffer;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buf[i]); };
    std::size_t p = in.cur;
    std::uint32_t line = in.line, col = in.col;
    // Inlined whatever else its unit holds: called out of line, it would keep
    // the scan's position, line and column in memory instead of registers.
    auto flush = [&] [[gnu::always_inline]] (std::size_t end, bool blank) {
        if (end > in.cur) {
            std::size_t start = in.cur;
            in.cur = std::min(end, in.end());
            in.line = line;
            in.col = col;
            // The scan stops at the buffer's closing NUL at the latest.
            characters(std::string_view(buf.data() + start, end - start), blank);
        }
    };
    while (true) {
        // Leading layout, indentation eight spaces at a time.
        while (true) {
            unsigned char c = byte(p);
            if (c == ' ') {
                if (p + 8 <= buf.size() && eight_spaces(buf.data() + p)) {
                    p += 8;
                    col += 8;
                    continue;
                }
                ++p;
                ++col;
            } else if (c == '\n') {
                ++p;
                ++line;
                col = 1;
            } else {
                break;
            }
        }
        if (byte(p) == '<') {
            flush(p, true);
            in.line = line;
            in.col = col;
            return;
        }
        // Data scan.
        while (true) {
            unsigned char c = byte(p);
            if (c == '\n') {
                ++p;
                ++line;
                col = 1;
            } else if (c == ']') {
                if (byte(p + 1) == ']' && byte(p + 2) == '>') {
                    in.line = line;
                    in.col = col;
                    fatal_err(62);
                }
                ++p;
                ++col;
            } else if ((c == '\t' || (c >= 0x20 && c <= 0x7F)) && c != '<' && c != '&') {
                ++p;
                ++col;
            } else {
                break;
            }
        }
        if (p > in.cur) flush(p, false);
        in.line = line;
        in.col = col;
        if (byte(p) == '\r' && byte(p + 1) == '\n') {
            in.cur = p + 1;
            p += 2;
            ++line;
            col = 1;
            in.line = line;
            in.col = col;
        }
        unsigned char c = byte(p);
        if (c == '<' || c == '&') {
            // The line feed of a CR LF just passed is still pending.
            flush(p, false);
            in.cur = p;
            return;
        }
        if (c == '\n' || plain_byte(c)) continue;
        // Slow path from here: the cursor must stand at p.
        in.cur = std::max(in.cur, p);
        in.line = line;
        in.col = col;
        break;
    }
    std::string out;
    Char ch = current_char();
    while (ch.value != '<' && ch.value != '&') {
        std::uint32_t v = ch.value == INVALID_CHAR ? 0xFFFD : ch.value;
        if (!is_char_val(v) || ch.length == 0) break;
        if (v == ']' && nxt(1) == ']' && nxt(2) == '>') fatal_err(62);
        parser_internals::append_utf8(out, v);
        nextl(ch.length);
        if (out.size() >= 300) {
            characters(out, false);
            out.clear();
        }
        ch = current_char();
    }
    if (!out.empty()) characters(out, false);
    ParserInput& in2 = input();
    if (in2.at_end()) return;
    if (ch.value == 0 && ch.length == 0) {
        unsigned char b = in2.cur_byte();
        ctxt_err(DOMAIN_PARSER, 9, LEVEL_FATAL, std::nullopt, std::nullopt, std::nullopt, b,
                 fmt::format("Incomplete UTF-8 sequence starting with {:02X}\n", b));
        in2.nextl(1);
        return;
    }
    if (ch.value == '&' || ch.value == '<') return;
    ctxt_err(DOMAIN_PARSER, 9, LEVEL_FATAL, std::nullopt, std::nullopt, std::nullopt,
             static_cast<std::int32_t>(ch.value),
             fmt::format("PCDATA invalid Char value {}\n", ch.value));
    in2.nextl(ch.length == 0 ? 1 : ch.length);
}

void ParserCtxt::parse_cdsect() {
    if (!cmp("<![")) return;
    skip(3);
    if (!(input().available() >= 6 && cmp("CDATA["))) return;
    skip(6);
    std::size_t limit = text_limit() - 5;
    auto valid_char = [&](Char c) {
        std::uint32_t v = c.value == INVALID_CHAR ? 0xFFFD : c.value;
        return c.length != 0 && is_char_val(v);
    };
    auto value = [&](Char c) { return c.value == INVALID_CHAR ? 0xFFFDu : c.value; };
    Char r = current_char();
    if (!valid_char(r)) {
        fatal_err_msg(63, fmt::format("{}\n", err_string(63)));
        return;
    }
    nextl(r.length);
    Char s = current_char();
    if (!valid_char(s)) {
        fatal_err_msg(63, fmt::format("{}\n", err_string(63)));
        return;
    }
    nextl(s.length);
    Char c = current_char();
    std::string buf;
    while (valid_char(c) && !(r.value == ']' && s.value == ']' && c.value == '>')) {
        if (buf.size() >= limit) {
            fatal_err_msg(63, "CData section too big found\n");
            return;
        }
        parser_internals::append_utf8(buf, value(r));
        nextl(c.length);
        r = s;
        s = c;
        c = current_char();
    }
    if (c.value == '>' && c.length != 0) {
        nextl(c.length);
        if (events_on()) {
            if (options & CDATA_AS_TEXT)
                with_sax([&](sax::SaxHandler& h) { h.characters(*this, buf); });
            else
                with_sax([&](sax::SaxHandler& h) { h.cdata_block(*this, buf); });
        }
        return;
    }
    fatal_err_str(63, buf, fmt::format("CData section not finished\n{}\n", first_50_bytes(buf)));
}

void ParserCtxt::parse_comment() {
    if (!cmp("<!")) return;
    skip(2);
    if (!cmp("--")) return;
    skip(2);
    std::size_t limit = text_limit();
    ParserInput& in = input();
    const std::string& b = in.buffer;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    std::string text;
    bool have = false;
    while (byte(in.cur) == '\n') {
        ++in.cur;
        ++in.line;
        in.col = 1;
    }
    std::size_t p = in.cur;
    while (true) {
        while (true) {
            unsigned char c = byte(p);
            if (c == '\n') {
                ++p;
                ++in.line;
                in.col = 1;
            } else if ((c == '\t' || (c >= 0x20 && c <= 0x7F)) && c != '-') {
                ++p;
                ++in.col;
            } else {
                break;
            }
        }
        if (p > in.cur) {
            if (text.size() + (p - in.cur) > limit) {
                fatal_err_msg(45, "Comment too big found");
                return;
            }
            text.append(b, in.cur, p - in.cur);
            have = true;
            in.cur = p;
        }
        unsigned char c = byte(p);
        if (c == '\r' && byte(p + 1) == '\n') {
            in.cur = p + 1;
            p += 2;
            ++in.line;
            in.col = 1;
            text.push_back('\n');
            have = true;
            in.cur = p;
            continue;
        }
        if (c == '-') {
            if (byte(p + 1) == '-') {
                if (byte(p + 2) == '>') {
                    in.cur = p + 3;
                    in.col += 3;
                    if (events_on()) with_sax([&](sax::SaxHandler& h) { h.comment(*this, text); });
                    return;
                }
                if (have)
                    fatal_err_str(80, text,
                                  fmt::format("Double hyphen within comment: <!--{}\n",
                                              first_50_bytes(text)));
                else
                    fatal_err_msg(80, "Double hyphen within comment\n");
                text.append("--");
                have = true;
                p += 2;
                in.col += 2;
                in.cur = p;
                continue;
            }
            text.push_back('-');
            have = true;
            ++p;
            ++in.col;
            in.cur = p;
            continue;
        }
        if (c == '\t' || c == '\n' || (c >= 0x20 && c <= 0x7F)) continue;
        break;
    }
    parse_comment_complex(std::move(text));
}

void ParserCtxt::parse_comment_complex(std::string text) {
    std::size_t limit = text_limit() - 5;
    auto val = [](Char c) { return c.value == INVALID_CHAR ? 0xFFFDu : c.value; };
    auto check = [&](Char c) -> bool {
        if (c.length == 0 || (c.value == 0)) {
            fatal_err_msg(45, "Comment not terminated\n");
            return false;
        }
        if (!is_char_val(val(c))) {
            fatal_err_int(9, static_cast<std::int32_t>(c.value),
                          fmt::format("comment: invalid character value {}\n", c.value));
            return false;
        }
        return true;
    };
    Char q = current_char();
    if (!check(q)) return;
    nextl(q.length);
    Char r = current_char();
    if (!check(r)) return;
    nextl(r.length);
    Char c = current_char();
    if (c.length == 0 || c.value == 0) {
        fatal_err_msg(45, "Comment not terminated\n");
        return;
    }
    while (true) {
        if (c.length == 0 || !is_char_val(val(c))) {
            if (c.length == 0 || c.value == 0)
                fatal_err_str(
                    45, text,
                    fmt::format("Comment not terminated \n<!--{}\n", first_50_bytes(text)));
            else
                fatal_err_int(9, static_cast<std::int32_t>(c.value),
                              fmt::format("comment: invalid character value {}\n", c.value));
            return;
        }
        if (q.value == '-' && r.value == '-') {
            if (c.value == '>') {
                next_char();
                if (events_on()) with_sax([&](sax::SaxHandler& h) { h.comment(*this, text); });
                return;
            }
            fatal_err(80);
        }
        if (text.size() >= limit) {
            fatal_err_msg(45, "Comment too big found");
            return;
        }
        parser_internals::append_utf8(text, val(q));
        nextl(c.length);
        q = r;
        r = c;
        c = current_char();
    }
}

Name ParserCtxt::parse_pi_target() {
    Name name = parse_name();
    if (!name) return name;
    std::string_view n = name.view();
    if (n.size() >= 3) {
        auto lower = [](char ch) {
            return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
        };
        if (lower(n[0]) == 'x' && lower(n[1]) == 'm' && lower(n[2]) == 'l') {
            if (n == "xml") {
                fatal_err_msg(64, "XML declaration allowed only at the start of the document\n");
                return name;
            }
            if (n.size() == 3) {
                fatal_err(64);
                return name;
            }
            if (n == "xml-stylesheet" || n == "xml-model") return name;
            warning(64, std::nullopt, std::nullopt,
                    "processing instruction target: invalid name prefix 'xml'\n");
        }
    }
    if (n.find(':') != std::string_view::npos)
        ns_err(205, n, std::nullopt, std::nullopt,
               fmt::format("colons are forbidden from PI names '{}'\n", n));
    return name;
}

void ParserCtxt::parse_pi() {
    if (!cmp("<?")) return;
    skip(2);
    Name target = parse_pi_target();
    if (!target) {
        fatal_err(46);
        return;
    }
    if (cmp("?>")) {
        skip(2);
        if (events_on())
            with_sax(
                [&](sax::SaxHandler& h) { h.processing_instruction(*this, target, std::nullopt); });
        return;
    }
    if (skip_blanks() == 0)
        fatal_err_str(65, target.view(),
                      fmt::format("ParsePI: PI {} space expected\n", target.view()));
    std::size_t limit = text_limit() - 5;
    std::string data;
    Char c = current_char();
    while (c.length != 0 && is_char_val(c.value == INVALID_CHAR ? 0xFFFD : c.value) &&
           !(c.value == '?' && nxt(1) == '>')) {
        if (data.size() >= limit) {
            fatal_err_str(47, target.view(), fmt::format("PI {} too big found", target.view()));
            return;
        }
        parser_internals::append_utf8(data, c.value == INVALID_CHAR ? 0xFFFD : c.value);
        nextl(c.length);
        c = current_char();
    }
    if (c.value == '?' && c.length != 0) {
        skip(2);
        if (events_on())
            with_sax([&](sax::SaxHandler& h) {
                h.processing_instruction(*this, target, std::string_view(data));
            });
        return;
    }
    fatal_err_str(47, target.view(), fmt::format("ParsePI: PI {} never end ...\n", target.view()));
}

}  // namespace tovik_xml::parser::ctxt
