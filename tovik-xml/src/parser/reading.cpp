// Character reading on the current input, encoding detection and switching.
#include <algorithm>

#include <fmt/format.h>
#include <tovik_common/utf8.hpp>

#include <tovik_xml/encoding.hpp>
#include <tovik_xml/parser/ctxt.hpp>
#include <tovik_xml/parser/error_messages.hpp>

namespace tovik_xml::parser::ctxt {

using error_messages::err_string;
using namespace parser_internals;
namespace utf8 = tovik_common::utf8;

ParserCtxt::Char ParserCtxt::current_char() {
    ParserInput& in = input();
    unsigned char b0 = in.cur_byte();
    if (b0 < 0x80) {
        if (b0 == '\r') {
            if (in.nxt(1) == '\n') ++in.cur;
            return {'\n', 1};
        }
        if (b0 == 0) {
            if (in.cur < in.end()) {
                ctxt_err(DOMAIN_PARSER, 9, LEVEL_FATAL, "Char 0x0 out of allowed range\n",
                         std::nullopt, std::nullopt, 0,
                         fmt::format("{}: {}\n", err_string(9), "Char 0x0 out of allowed range\n"));
                return {0, 1};
            }
            return {0, 0};
        }
        return {b0, 1};
    }
    std::size_t avail = in.available();
    auto bad = [&]() -> Char {
        if (!(in.flags & INPUT_ENCODING_ERROR)) {
            in.flags |= INPUT_ENCODING_ERROR;
            err_invalid_encoding();
        }
        return {INVALID_CHAR, 1};
    };
    if (avail < 2) return {0, 0};
    const char* p = in.buffer.data() + in.cur;
    char32_t cp = 0;
    if (const std::size_t len = utf8::decode(p, p + avail, cp)) return {cp, len};
    // A sequence that the end of the input cuts off, continuation bytes up to
    // there, is no error yet.
    const std::size_t wanted = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    if (avail < wanted && std::all_of(p + 1, p + avail, [](char c) {
            return utf8::is_continuation(static_cast<unsigned char>(c));
        }))
        return {0, 0};
    return bad();
}

void ParserCtxt::next_char() {
    ParserInput& in = input();
    if (in.cur >= in.end()) return;
    unsigned char b0 = in.cur_byte();
    if (b0 < 0x80) {
        if (b0 == '\n') {
            in.cur += 1;
            ++in.line;
            in.col = 1;
        } else if (b0 == '\r') {
            in.cur += in.nxt(1) == '\n' ? 2 : 1;
            ++in.line;
            in.col = 1;
        } else {
            in.cur += 1;
            ++in.col;
        }
        if (in.cur > in.end()) in.cur = in.end();
        return;
    }
    ++in.col;
    const char* p = in.buffer.data() + in.cur;
    char32_t cp = 0;
    std::size_t step = utf8::decode(p, p + in.available(), cp);
    if (step == 0) {
        if (!(in.flags & INPUT_ENCODING_ERROR)) {
            in.flags |= INPUT_ENCODING_ERROR;
            err_invalid_encoding();
        }
        step = 1;
    }
    in.cur = std::min(in.cur + step, in.end());
}

int ParserCtxt::skip_blanks() {
    ParserInput& in = input();
    int count = 0;
    while (true) {
        unsigned char c = in.cur_byte();
        if (c == '\n') {
            ++in.line;
            in.col = 1;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++in.col;
        } else {
            break;
        }
        ++in.cur;
        if (count < 2147483647) ++count;
    }
    return count;
}

void ParserCtxt::detect_encoding() {
    ParserInput& in = input();
    if (in.available() < 4) return;
    if (in.flags & INPUT_ENCODING_SET) {
        if (in.starts_with("\xEF\xBB\xBF")) in.cur += 3;
        return;
    }
    unsigned char b0 = in.nxt(0), b1 = in.nxt(1), b2 = in.nxt(2), b3 = in.nxt(3);
    int number = 0;
    std::uint32_t flag = 0;
    if (b0 == 0 && b1 == 0x3C && b2 == 0 && b3 == 0x3F) {
        number = 3;
        flag = INPUT_DETECTED_UTF16BE;
    } else if (b0 == 0 && b1 == 0 && b2 == 0 && b3 == 0x3C) {
        number = 5;
        flag = INPUT_DETECTED_OTHER;
    } else if (b0 == 0x3C && b1 == 0 && b2 == 0x3F && b3 == 0) {
        number = 2;
        flag = INPUT_DETECTED_UTF16LE;
    } else if (b0 == 0x3C && b1 == 0 && b2 == 0 && b3 == 0) {
        number = 4;
        flag = INPUT_DETECTED_OTHER;
    } else if (b0 == 0x4C && b1 == 0x6F && b2 == 0xA7 && b3 == 0x94) {
        in.flags |= INPUT_DETECTED_OTHER;
        ctxt_err(DOMAIN_PARSER, 32, LEVEL_FATAL, "detecting EBCDIC\n", std::nullopt, std::nullopt,
                 0, fmt::format("{}: {}\n", err_string(32), "detecting EBCDIC\n"));
        return;
    } else if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) {
        in.cur += 3;
        number = 1;
        flag = INPUT_DETECTED_UTF8;
    } else if (b0 == 0xFE && b1 == 0xFF) {
        in.cur += 2;
        number = 3;
        flag = INPUT_DETECTED_UTF16BE;
    } else if (b0 == 0xFF && b1 == 0xFE) {
        in.cur += 2;
        number = 2;
        flag = INPUT_DETECTED_UTF16LE;
    } else {
        return;
    }
    in.flags |= flag;
    switch_encoding(number);
}

bool ParserCtxt::switch_encoding(int number) {
    if (number == 1) return switch_to_encoding(1, "UTF-8");
    auto h = encoding::handler_for_number(number);
    if (!h) {
        fatal_err(32);
        return false;
    }
    return switch_to_encoding(h->number, h->name);
}

bool ParserCtxt::switch_encoding_name(std::string_view name) {
    auto r = encoding::create_char_encoding_handler(name);
    if (std::holds_alternative<encoding::Utf8Marker>(r)) return switch_to_encoding(1, name);
    if (auto* h = std::get_if<encoding::Handler>(&r)) return switch_to_encoding(h->number, h->name);
    std::uint32_t code = std::get<std::uint32_t>(r);
    if (code == 32) {
        warning(32, name, std::nullopt, fmt::format("Unsupported encoding: {}\n", name));
    } else {
        ctxt_err(DOMAIN_PARSER, code, LEVEL_FATAL, name, std::nullopt, std::nullopt, 0,
                 fmt::format("{}: {}\n", err_string(code), name));
    }
    return false;
}

bool ParserCtxt::switch_to_encoding(int number, std::string_view name) {
    ParserInput& in = input();
    bool had = (in.flags & INPUT_ENCODING_SET) != 0;
    in.flags |= INPUT_ENCODING_SET;
    if (number == 1) return true;
    if (name.size() == 5) {
        std::string lower(name);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (lower == "utf-8") return true;
    }
    if (had) return true;
    in.transcoded = true;
    std::string_view rest = in.remaining();
    if (rest.empty()) {
        in.replace_tail({});
        return true;
    }
    auto decoded = encoding::decode_all(encoding::Handler{number, std::string(name)}, rest);
    if (!decoded) {
        in.replace_tail({});
        err_invalid_encoding();
        return false;
    }
    std::string text = std::move(decoded->text);
    in.replace_tail(text);
    if (decoded->state == encoding::DecodeState::Incomplete) {
        in.truncated = true;
    } else if (decoded->state == encoding::DecodeState::Invalid) {
        err_invalid_encoding();
        return false;
    }
    return true;
}

void ParserCtxt::set_declared_encoding(std::string name) {
    ParserInput& in = input();
    if (!(options & IGNORE_DECLARED_ENCODING) && !(in.flags & INPUT_ENCODING_SET)) {
        auto r = encoding::create_char_encoding_handler(name);
        if (auto* code = std::get_if<std::uint32_t>(&r)) {
            ctxt_err(DOMAIN_PARSER, *code, LEVEL_FATAL, name, std::nullopt, std::nullopt, 0,
                     fmt::format("{}: {}\n", err_string(*code), name));
            return;
        }
        bool ok;
        if (auto* h = std::get_if<encoding::Handler>(&r))
            ok = switch_to_encoding(h->number, h->name);
        else
            ok = switch_to_encoding(1, name);
        if (ok) input().flags |= INPUT_SWITCHED_BY_DECL;
        encoding = std::move(name);
        return;
    }
    std::uint32_t detected = in.flags & INPUT_DETECTED_MASK;
    if (detected == 2 || detected == 4 || detected == 6) {
        std::string lower = name;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        bool match;
        std::string_view auto_name;
        if (detected == 2) {
            match = lower == "utf-8" || lower == "utf8";
            auto_name = "UTF-8";
        } else if (detected == 4) {
            match = lower == "utf-16" || lower == "utf-16le" || lower == "utf16";
            auto_name = "UTF-16LE";
        } else {
            match = lower == "utf-16" || lower == "utf-16be" || lower == "utf16";
            auto_name = "UTF-16BE";
        }
        if (!match) {
            warning(
                113, name, auto_name,
                fmt::format("Encoding '{}' doesn't match auto-detected '{}'\n", name, auto_name));
            name = std::string(auto_name);
        }
    }
    encoding = std::move(name);
}

void ParserCtxt::err_invalid_encoding() {
    std::string msg = fmt::format("{}\n", err_string(81));
    if (!inputs.empty()) {
        const ParserInput* in = &inputs.back();
        if (!in->name && inputs.size() >= 2) in = &inputs[inputs.size() - 2];
        if (!in->transcoded && in->cur < in->end()) {
            msg += "Bytes:";
            for (std::size_t i = 0; i < 4 && in->cur + i < in->end(); ++i)
                msg += fmt::format(" 0x{:02X}", in->byte_at(in->cur + i));
            msg += "\n";
        }
    }
    ctxt_err(DOMAIN_IO, 81, LEVEL_FATAL, std::nullopt, std::nullopt, std::nullopt, 0,
             std::move(msg));
}

void ParserCtxt::encoding_error() {
    ParserInput& in = input();
    if (!(in.flags & INPUT_ENCODING_ERROR)) {
        in.flags |= INPUT_ENCODING_ERROR;
        err_invalid_encoding();
    }
}

void ParserCtxt::check_eof(std::uint32_t code) {
    if (err_no != 0) return;
    ParserInput& in = input();
    if (in.cur < in.end()) {
        fatal_err(code);
    } else if (in.truncated) {
        err_invalid_encoding();
    }
}

}  // namespace tovik_xml::parser::ctxt
