// Name readers, blank skipping with parameter entities, and the element and namespace stacks.
#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>

#include <tovik_common/fatal.hpp>
#include <tovik_xml/parser/ctxt.hpp>
#include <tovik_xml/parser/error_messages.hpp>
#include <tovik_xml/parser/names.hpp>

namespace tovik_xml::parser::ctxt {

using error_messages::err_string;

namespace {
bool ascii_name_start(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
bool ascii_name_char(unsigned char c) {
    return ascii_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// For each byte: 1 when it may start an NCName, 2 when it may continue one
// (ASCII only).
constexpr std::array<std::uint8_t, 256> NCNAME_CLASS = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned c = 0; c < 128; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool next = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        table[c] = static_cast<std::uint8_t>((start ? 1 : 0) | (next ? 2 : 0));
    }
    return table;
}();

// The length of a plain ASCII qualified name at `at` (an NCName, or two joined
// by one colon) that an ASCII byte other than a colon ends before `end`; 0 for
// anything else. The byte at `end` is the input's closing NUL, which no name
// byte matches.
std::size_t plain_qname_length(std::string_view buffer, std::size_t at, std::size_t end) {
    std::size_t i = at;
    for (int part = 0; part < 2; ++part) {
        if (i >= end || (NCNAME_CLASS[static_cast<unsigned char>(buffer[i])] & 1) == 0) return 0;
        ++i;
        while ((NCNAME_CLASS[static_cast<unsigned char>(buffer[i])] & 2) != 0) ++i;
        if (i >= end) return 0;
        const auto stop = static_cast<unsigned char>(buffer[i]);
        if (stop == ':' && part == 0) {
            ++i;
            continue;
        }
        if (stop == ':' || stop == 0 || stop >= 0x80) return 0;
        return i - at;
    }
    return 0;
}

// The first and the last eight bytes of the `length` bytes at `at` as words, zero-padded when
// there are fewer (the buffer holds its NUL and the string's own after the text).
std::pair<std::uint64_t, std::uint64_t> qname_words(std::string_view buffer, std::size_t at,
                                                    std::size_t length) {
    std::uint64_t head = 0, tail = 0;
    if (length >= 8) {
        std::memcpy(&head, buffer.data() + at, 8);
        std::memcpy(&tail, buffer.data() + at + length - 8, 8);
        return {head, tail};
    }
    if (at + 8 <= buffer.size()) {
        std::memcpy(&head, buffer.data() + at, 8);
        head &= (std::uint64_t{1} << (8 * length)) - 1;
    } else {
        for (std::size_t i = 0; i < length; ++i)
            head |= static_cast<std::uint64_t>(static_cast<unsigned char>(buffer[at + i]))
                    << (8 * i);
    }
    return {head, head};
}

std::size_t qname_slot(std::uint64_t head, std::uint64_t tail, std::size_t length) {
    return static_cast<std::size_t>(
        ((head * 0x9e3779b97f4a7c15ull) ^ (tail * 0xc2b2ae3d27d4eb4full) ^ length) >> 56);
}

// Whether the `n` bytes at `a` and `b` are equal, a word at a time (inlined: at -O1 the call
// costs as much as the comparison).
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, std::size_t n) {
    const auto word = [](const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    };
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    for (std::size_t i = 0; i + 8 <= n; i += 8)
        if (word(a + i) != word(b + i)) return false;
    return word(a + n - 8) == word(b + n - 8);
}
}  // namespace

Name ParserCtxt::parse_name() {
    ParserInput& in = input();
    std::size_t limit = name_limit();
    bool old = (options & OLD_NAME_RULES) != 0;
    unsigned char c = in.cur_byte();
    if (ascii_name_start(c)) {
        std::size_t i = in.cur + 1;
        while (ascii_name_char(static_cast<unsigned char>(in.buffer[i]))) ++i;
        unsigned char stop = static_cast<unsigned char>(in.buffer[i]);
        if (stop > 0 && stop < 0x80) {
            std::size_t count = i - in.cur;
            if (count > limit) {
                fatal_err(110, "Name");
                return Name{};
            }
            Name n = dict->intern(std::string_view(in.buffer).substr(in.cur, count));
            in.cur = std::min(in.cur + count, in.end());
            in.col += static_cast<std::uint32_t>(count);
            return n;
        }
    }
    std::size_t start = input().cur;
    Char ch = current_char();
    if (ch.length == 0 || !is_name_start_char_val(ch.value, old)) return Name{};
    std::size_t len = 0;
    while (true) {
        len += ch.length;
        nextl(ch.length);
        ch = current_char();
        if (ch.length == 0 || ch.value == INVALID_CHAR || !is_name_char(ch.value, old)) break;
    }
    if (len > limit) {
        fatal_err(110, "Name");
        return Name{};
    }
    return dict->intern(std::string_view(input().buffer).substr(start, input().cur - start));
}

Name ParserCtxt::parse_ncname() {
    ParserInput& in = input();
    std::size_t limit = name_limit();
    bool old = (options & OLD_NAME_RULES) != 0;
    if (in.available() >= 2) {
        unsigned char c = in.cur_byte();
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
            std::size_t i = in.cur + 1;
            while (true) {
                unsigned char d = static_cast<unsigned char>(in.buffer[i]);
                if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z') || (d >= '0' && d <= '9') ||
                    d == '_' || d == '-' || d == '.')
                    ++i;
                else
                    break;
            }
            unsigned char stop = static_cast<unsigned char>(in.buffer[i]);
            if (i < in.end() && stop != 0 && stop < 0x80) {
                std::size_t count = i - in.cur;
                if (count > limit) {
                    fatal_err(110, "NCName");
                    return Name{};
                }
                Name n = dict->intern(std::string_view(in.buffer).substr(in.cur, count));
                skip(count);
                return n;
            }
        }
    }
    std::size_t start = input().cur;
    Char ch = current_char();
    if (ch.length == 0 || ch.value == ':' || !is_name_start_char_val(ch.value, old)) return Name{};
    std::size_t len = 0;
    while (true) {
        len += ch.length;
        nextl(ch.length);
        ch = current_char();
        if (ch.length == 0 || ch.value == ':' || ch.value == INVALID_CHAR ||
            !is_name_char(ch.value, old))
            break;
    }
    if (len > limit) {
        fatal_err(110, "NCName");
        return Name{};
    }
    return dict->intern(std::string_view(input().buffer).substr(start, input().cur - start));
}

std::pair<Name, Name> ParserCtxt::parse_qname() {
    const ParserInput& in = input();
    const std::size_t start = in.cur;
    const std::size_t plain = plain_qname_length(in.buffer, start, in.end());
    QNameSeen* pair = nullptr;
    std::uint64_t head = 0, tail = 0;
    if (plain != 0 && plain <= name_limit()) {
        if (qnames_dict_ != dict) {
            qnames_seen_.fill(QNameSeen{});
            qnames_dict_ = dict;
        }
        std::tie(head, tail) = qname_words(in.buffer, start, plain);
        // Two entries per slot, the later-met name first: names that share a slot do not push
        // each other out of a document that repeats both.
        pair = &qnames_seen_[qname_slot(head, tail, plain) & ~std::size_t{1}];
        for (QNameSeen* seen : {pair, pair + 1}) {
            if (seen->local && seen->length == plain && seen->head == head && seen->tail == tail &&
                (plain <= 16 ||
                 same_bytes(seen->text.data() + 8, in.buffer.data() + start + 8, plain - 16))) {
                skip(plain);
                return {seen->prefix, seen->local};
            }
        }
    }
    const std::size_t errors_before = errors.size();
    auto read = parse_qname_text(start);
    if (pair != nullptr && read.second && input().cur == start + plain &&
        errors.size() == errors_before) {
        pair[1] = std::move(pair[0]);
        pair[0] = QNameSeen{read.first, read.second, head, tail, plain, {}};
        if (plain > 16) pair[0].text.assign(input().buffer, start, plain);
    }
    return read;
}

std::pair<Name, Name> ParserCtxt::parse_qname_text(std::size_t start) {
    Name first = parse_ncname();
    if (first) {
        if (cur_byte() != ':') return {Name{}, first};
        next_char();
        Name local = parse_ncname();
        if (local && cur_byte() != ':') return {first, local};
    } else if (cur_byte() != ':') {
        return {Name{}, Name{}};
    }
    parse_nmtoken();
    std::string_view text = std::string_view(input().buffer).substr(start, input().cur - start);
    Name whole = dict->intern(text);
    ns_err(202, whole.view(), std::nullopt, std::nullopt,
           fmt::format("Failed to parse QName '{}'\n", whole.view()));
    return {Name{}, whole};
}

std::optional<std::string> ParserCtxt::parse_nmtoken() {
    std::size_t limit = (options & LARGE_LIMITS) ? 9999990 : 49990;
    bool old = (options & OLD_NAME_RULES) != 0;
    std::string out;
    Char ch = current_char();
    while (ch.length != 0 && ch.value != INVALID_CHAR && is_name_char(ch.value, old)) {
        if (out.size() > limit) {
            fatal_err(110, "NmToken");
            return std::nullopt;
        }
        out.append(std::string_view(input().buffer).substr(input().cur, ch.length));
        nextl(ch.length);
        ch = current_char();
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::pair<std::string, std::string_view>> ParserCtxt::parse_string_name(
    std::string_view text) {
    unsigned flags = (options & OLD_NAME_RULES) ? names::SCAN_OLD_RULES : 0;
    auto r = names::scan_name(text, name_limit(), flags);
    if (!r.complete) {
        fatal_err(110, "NCName");
        return std::nullopt;
    }
    if (r.length == 0) return std::nullopt;
    return std::pair{std::string(text.substr(0, r.length)), text.substr(r.length)};
}

NameMatch ParserCtxt::parse_name_and_compare(Name expected) {
    ParserInput& in = input();
    std::string_view e = expected.view();
    if (in.available() >= e.size() && same_bytes(in.buffer.data() + in.cur, e.data(), e.size())) {
        unsigned char after = in.nxt(e.size());
        if (after == '>' || is_blank(after)) {
            skip(e.size());
            return {NameMatch::Kind::Same, Name{}};
        }
    }
    Name n = parse_name();
    if (!n) return {NameMatch::Kind::None, Name{}};
    if (n == expected) return {NameMatch::Kind::Same, Name{}};
    return {NameMatch::Kind::Different, n};
}

NameMatch ParserCtxt::parse_qname_and_compare(Name local, Name prefix) {
    if (!prefix) return parse_name_and_compare(local);
    ParserInput& in = input();
    std::string_view p = prefix.view();
    std::string_view l = local.view();
    std::size_t total = p.size() + 1 + l.size();
    const char* at = in.buffer.data() + in.cur;
    if (in.available() >= total && same_bytes(at, p.data(), p.size()) && at[p.size()] == ':' &&
        same_bytes(at + p.size() + 1, l.data(), l.size())) {
        unsigned char after = in.nxt(total);
        if (after == '>' || is_blank(after)) {
            skip(total);
            return {NameMatch::Kind::Same, Name{}};
        }
    }
    auto [pr, lo] = parse_qname();
    if (!lo) return {NameMatch::Kind::None, Name{}};
    if (pr == prefix && lo == local) return {NameMatch::Kind::Same, Name{}};
    return {NameMatch::Kind::Different, lo};
}

int ParserCtxt::skip_blank_chars_pe() {
    int count = 0;
    auto add = [&] {
        if (count < 2147483647) ++count;
    };
    bool in_pe = false;
    bool expand = false;
    auto decide = [&] {
        in_pe = false;
        expand = in_subset == 2;
        const ParserInput& in = input();
        if (in.entity != 0 && document) {
            auto kind = document->entity(in.entity).kind;
            if (kind == tree::INTERNAL_PARAMETER_ENTITY || kind == tree::EXTERNAL_PARAMETER_ENTITY)
                in_pe = true;
            if (kind == tree::EXTERNAL_PARAMETER_ENTITY) expand = true;
        }
    };
    decide();
    if (!in_pe && !expand) return skip_blanks();
    while (disable_sax != 2) {
        unsigned char c = cur_byte();
        if (is_blank(c)) {
            next_char();
        } else if (c == '%') {
            unsigned char n = nxt(1);
            if (!expand || is_blank(n) || n == 0) break;
            parse_pe_ref_internal(false);
            decide();
        } else if (c == 0) {
            if (!in_pe || (input().flags & parser_internals::INPUT_MARKUP_DECL)) break;
            if (input().cur < input().end()) break;  // a NUL inside the text is not the end
            pop_pe();
            decide();
        } else {
            break;
        }
        add();
    }
    return count;
}

// ---- stacks ----

void ParserCtxt::name_ns_push(Name name, Name prefix, Name uri, std::int32_t line,
                              std::size_t ns_count) {
    name_stack.push_back(std::move(name));
    start_tags.push_back(StartTag{std::move(prefix), std::move(uri), ns_count, line});
}

void ParserCtxt::name_pop() {
    if (name_stack.empty()) return;
    if (start_tags.empty()) tovik_common::fatal("name tables out of step");
    name_stack.pop_back();
    start_tags.pop_back();
}

int ParserCtxt::ns_push(Name prefix, Name uri, bool defaulted) {
    if (prefix && prefix == str_xml) return 0;
    std::optional<std::size_t> hidden;
    if (!prefix) {
        hidden = ns_db.default_index;
    } else {
        auto it = ns_db.prefix_index.find(prefix);
        if (it != ns_db.prefix_index.end()) hidden = it->second;
    }
    if (hidden) {
        std::size_t i = *hidden;
        if (ns_db.binding_info[i].element_id == ns_db.element_id) {
            if (defaulted) return 0;
            if (prefix)
                ctxt_err(DOMAIN_PARSER, 42, LEVEL_FATAL, "xmlns", prefix.view(), std::nullopt, 0,
                         fmt::format("Attribute {}:{} redefined\n", "xmlns", prefix.view()));
            else
                ctxt_err(DOMAIN_PARSER, 42, LEVEL_FATAL, "xmlns", std::nullopt, std::nullopt, 0,
                         fmt::format("Attribute {} redefined\n", "xmlns"));
            return 0;
        }
        if ((options & NAMESPACE_CLEANUP) && ns_table[i].uri == uri) return 0;
    }
    std::size_t k = ns_table.size();
    if (!prefix) {
        ns_db.default_index = k;
    } else {
        ns_db.prefix_index[prefix] = k;
        ns_db.recent.fill({});
    }
    ns_table.push_back(NsBinding{prefix, uri});
    ns_db.binding_info.push_back(NsBindingInfo{hidden, 0, ns_db.element_id});
    return 1;
}

std::size_t ParserCtxt::ns_pop(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (ns_table.empty()) break;
        if (ns_db.binding_info.empty()) tovik_common::fatal("ns tables out of step");
        NsBinding b = std::move(ns_table.back());
        NsBindingInfo info = ns_db.binding_info.back();
        ns_table.pop_back();
        ns_db.binding_info.pop_back();
        if (!b.prefix) {
            ns_db.default_index = info.previous;
        } else if (info.previous) {
            ns_db.prefix_index[b.prefix] = *info.previous;
            ns_db.recent.fill({});
        } else {
            ns_db.prefix_index.erase(b.prefix);
            ns_db.recent.fill({});
        }
    }
    return n;
}

std::pair<bool, std::size_t> ParserCtxt::ns_lookup_in_entity(Name prefix) const {
    if (!prefix) {
        if (ns_db.default_index && *ns_db.default_index >= ns_db.min_index)
            return {true, *ns_db.default_index};
        return {false, 0};
    }
    NsDb::Recent& recent =
        ns_db.recent[(reinterpret_cast<std::uintptr_t>(prefix.identity()) >> 4) & 7];
    if (recent.prefix != prefix.identity()) {
        auto it = ns_db.prefix_index.find(prefix);
        recent = it == ns_db.prefix_index.end() ? NsDb::Recent{prefix.identity(), 0, false}
                                                : NsDb::Recent{prefix.identity(), it->second, true};
    }
    if (!recent.found) return {false, 0};
    return {recent.index >= ns_db.min_index, recent.index};
}

}  // namespace tovik_xml::parser::ctxt
