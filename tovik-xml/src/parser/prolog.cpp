// Document reader: prolog, XML and text declarations, epilogue.
#include <fmt/format.h>

#include <tovik_xml/parser/ctxt.hpp>
#include <tovik_xml/parser/error_messages.hpp>

namespace tovik_xml::parser::ctxt {

namespace {
bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

bool ParserCtxt::parse_document() {
    sax2 = true;
    detect_encoding();
    if (cur_byte() == 0) {
        fatal_err(4);
        return false;
    }
    if (input().available() >= 5 && cmp("<?xml") && is_blank(nxt(5))) {
        parse_xml_decl();
        skip_blanks();
    } else {
        version = "1.0";
    }
    with_sax([&](sax::SaxHandler& h) { h.start_document(*this); });
    parse_misc();
    if (input().available() >= 9 && cmp("<!DOCTYPE")) {
        in_subset = 1;
        parse_doc_type_decl();
        if (cur_byte() == '[')
            parse_internal_subset();
        else if (cur_byte() == '>')
            next_char();
        in_subset = 2;
        with_sax([&](sax::SaxHandler& h) {
            std::optional<std::string_view> pub, sys;
            if (ext_sub_system) pub = *ext_sub_system;
            if (ext_sub_uri) sys = *ext_sub_uri;
            h.external_subset(*this, int_sub_name, pub, sys);
        });
        in_subset = 0;
        std::erase_if(atts_special,
                      [](const auto& kv) { return kv.second.type == 1 && !kv.second.external; });
        parse_misc();
    }
    if (cur_byte() == '<') {
        parse_element();
        parse_misc();
        check_eof(5);
    } else if (well_formed) {
        fatal_err_msg(4, "Start tag expected, '<' not found\n");
    }
    instate = -1;
    finish_document();
    if (well_formed) return true;
    valid = false;
    return false;
}

void ParserCtxt::finish_document() {
    with_sax_always([&](sax::SaxHandler& h) { h.end_document(*this); });
    if (document && document->version && *document->version == "SAX compatibility mode document")
        document.reset();
}

void ParserCtxt::parse_misc() {
    while (disable_sax != 2) {
        skip_blanks();
        if (cur_byte() == '<' && nxt(1) == '?')
            parse_pi();
        else if (input().available() >= 4 && cmp("<!--"))
            parse_comment();
        else
            break;
    }
}

void ParserCtxt::parse_xml_decl() {
    standalone = -2;
    skip(5);
    if (!is_blank(cur_byte())) fatal_err_msg(65, "Blank needed after '<?xml'\n");
    skip_blanks();
    auto v = parse_version_info();
    if (!v) {
        fatal_err(96);
    } else {
        if (*v != "1.0") {
            std::string msg = fmt::format("Unsupported version '{}'\n", *v);
            if (!(options & OLD_NAME_RULES) && v->starts_with("1."))
                warning(97, *v, std::nullopt, std::move(msg));
            else
                fatal_err_str(108, *v, std::move(msg));
        }
        version = *v;
    }
    if (!is_blank(cur_byte())) {
        if (cur_byte() == '?' && nxt(1) == '>') {
            skip(2);
            return;
        }
        fatal_err_msg(65, "Blank needed here\n");
    }
    parse_encoding_decl();
    if (encoding && !is_blank(cur_byte())) {
        if (cur_byte() == '?' && nxt(1) == '>') {
            skip(2);
            return;
        }
        fatal_err_msg(65, "Blank needed here\n");
    }
    skip_blanks();
    standalone = parse_sd_decl();
    skip_blanks();
    finish_decl();
}

void ParserCtxt::parse_text_decl() {
    if (!(input().available() >= 5 && cmp("<?xml") && is_blank(nxt(5)))) {
        fatal_err(56);
        return;
    }
    skip(5);
    skip_blanks();
    auto v = parse_version_info();
    if (!v) {
        v = "1.0";
    } else if (skip_blanks() == 0) {
        fatal_err_msg(65, "Space needed here\n");
    }
    input().version = *v;
    parse_encoding_decl();
    skip_blanks();
    finish_decl();
}

std::optional<std::string> ParserCtxt::parse_version_info() {
    if (!(input().available() >= 7 && cmp("version"))) return std::nullopt;
    skip(7);
    skip_blanks();
    if (cur_byte() != '=') {
        fatal_err(75);
        return std::nullopt;
    }
    next_char();
    skip_blanks();
    unsigned char q = cur_byte();
    if (q != '"' && q != '\'') {
        fatal_err(33);
        return std::nullopt;
    }
    next_char();
    auto v = parse_version_num();
    if (cur_byte() == q)
        next_char();
    else
        fatal_err(34);
    return v;
}

std::optional<std::string> ParserCtxt::parse_version_num() {
    std::size_t limit = name_limit();
    std::string out;
    unsigned char c = cur_byte();
    if (c < '0' || c > '9') return std::nullopt;
    out.push_back(static_cast<char>(c));
    next_char();
    if (cur_byte() != '.') return std::nullopt;
    out.push_back('.');
    next_char();
    while ((c = cur_byte()) >= '0' && c <= '9') {
        if (out.size() >= limit) {
            fatal_err_str(110, "VersionNum", "Name too long: VersionNum\n");
            return std::nullopt;
        }
        out.push_back(static_cast<char>(c));
        next_char();
    }
    return out;
}

std::optional<std::string> ParserCtxt::parse_encoding_decl() {
    skip_blanks();
    if (!(input().available() >= 8 && cmp("encoding"))) return std::nullopt;
    skip(8);
    skip_blanks();
    if (cur_byte() != '=') {
        fatal_err(75);
        return std::nullopt;
    }
    next_char();
    skip_blanks();
    unsigned char q = cur_byte();
    if (q != '"' && q != '\'') {
        fatal_err(33);
        return std::nullopt;
    }
    next_char();
    auto name = parse_enc_name();
    if (cur_byte() != q) {
        fatal_err(34);
        return std::nullopt;
    }
    next_char();
    if (!name) return std::nullopt;
    set_declared_encoding(std::move(*name));
    return encoding;
}

std::optional<std::string> ParserCtxt::parse_enc_name() {
    std::size_t limit = name_limit();
    unsigned char c = cur_byte();
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        fatal_err(79);
        return std::nullopt;
    }
    std::string out(1, static_cast<char>(c));
    next_char();
    while (true) {
        c = cur_byte();
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-'))
            break;
        if (out.size() >= limit) {
            fatal_err_str(110, "EncName", "Name too long: EncName\n");
            return std::nullopt;
        }
        out.push_back(static_cast<char>(c));
        next_char();
    }
    return out;
}

std::int32_t ParserCtxt::parse_sd_decl() {
    skip_blanks();
    if (!(input().available() >= 10 && cmp("standalone"))) return -2;
    skip(10);
    skip_blanks();
    if (cur_byte() != '=') {
        fatal_err(75);
        return -2;
    }
    next_char();
    skip_blanks();
    unsigned char q = cur_byte();
    if (q != '"' && q != '\'') {
        fatal_err(33);
        return -2;
    }
    next_char();
    std::int32_t value;
    if (cmp("no")) {
        skip(2);
        value = 0;
    } else if (cmp("yes")) {
        skip(3);
        value = 1;
    } else {
        fatal_err(78);
        value = -2;
    }
    if (cur_byte() == q)
        next_char();
    else
        fatal_err(34);
    return value;
}

void ParserCtxt::finish_decl() {
    if (cmp("?>")) {
        skip(2);
        return;
    }
    if (cur_byte() == '>') {
        fatal_err(57);
        next_char();
        return;
    }
    fatal_err(57);
    while (disable_sax != 2) {
        unsigned char c = cur_byte();
        if (input().at_end()) break;
        next_char();
        if (c == '>') break;
    }
}

}  // namespace tovik_xml::parser::ctxt
