// URI functions and reference resolution (RFC 3986, section 5.2) on plain texts.

#include "dispatch.hpp"

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include <cctype>

namespace schematron_xpath::functions {

namespace {

Error forg2(std::string message) { return Error("FORG0002", std::move(message)); }

bool valid_uri_text(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        char ch = s[i];
        if (ch == ' ' || ch == '<' || ch == '>' || ch == '{') return false;
        if (ch == '%') {
            if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
                return false;
            }
        }
    }
    return true;
}

bool valid_scheme(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char ch : s) {
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '+' && ch != '-' && ch != '.') {
            return false;
        }
    }
    return true;
}

std::optional<std::string_view> scheme_of(std::string_view s) {
    std::size_t colon = s.find(':');
    if (colon == std::string_view::npos || !valid_scheme(s.substr(0, colon))) return std::nullopt;
    return s.substr(0, colon);
}

struct UriParts {
    std::optional<std::string> scheme;
    std::optional<std::string> authority;
    std::string path;
    std::string query;  // with its "?", empty when absent
};

UriParts split_base(std::string_view base) {
    UriParts p;
    std::string_view rest = base;
    if (auto scheme = scheme_of(base)) {
        p.scheme = std::string(*scheme);
        rest = base.substr(scheme->size() + 1);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        std::size_t slash = rest.find('/');
        std::size_t q = rest.find('?');
        std::size_t end = std::min(slash, q);
        p.authority = std::string(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    std::size_t q = rest.find('?');
    p.path = std::string(rest.substr(0, q));
    if (q != std::string_view::npos) p.query = std::string(rest.substr(q));
    return p;
}

std::string recompose(const UriParts& p, std::string_view path) {
    std::string out;
    if (p.scheme) out += fmt::format("{}:", *p.scheme);
    if (p.authority) out += fmt::format("//{}", *p.authority);
    out += path;
    return out;
}

std::string percent_encode_bytes(std::string_view text, bool (*keep)(unsigned char)) {
    std::string out;
    for (char ch : text) {
        auto b = static_cast<unsigned char>(ch);
        if (keep(b)) {
            out.push_back(ch);
        } else {
            out += fmt::format("%{:02X}", b);
        }
    }
    return out;
}

bool keep_for_uri(unsigned char b) {
    return std::isalnum(b) || b == '-' || b == '.' || b == '_' || b == '~';
}
bool keep_iri(unsigned char b) {
    if (b < 0x21 || b > 0x7E) return false;
    return std::string_view("\"<>\\^`{|}").find(static_cast<char>(b)) == std::string_view::npos;
}
bool keep_html(unsigned char b) { return b >= 0x20 && b <= 0x7E; }

Result<Sequence> encode_common(Call& c, std::string_view label, bool (*keep)(unsigned char)) {
    SharedText text = TOVIK_TRY(conv_str_or_empty(c.doc(), c.arg(0), label));
    return one_str(percent_encode_bytes(*text, keep));
}

Result<Sequence> fn_encode_for_uri(Call& c) {
    return encode_common(c, "fn:encode-for-uri", keep_for_uri);
}
Result<Sequence> fn_iri_to_uri(Call& c) { return encode_common(c, "fn:iri-to-uri", keep_iri); }
Result<Sequence> fn_escape_html_uri(Call& c) {
    return encode_common(c, "fn:escape-html-uri", keep_html);
}

Result<Sequence> fn_resolve_uri(Call& c) {
    auto ref = TOVIK_TRY(one_opt_atomic(c.doc(), c.arg(0)));
    if (!ref) return Sequence{};
    std::string reference = ref->to_xpath_string();
    std::string base;
    if (c.arity() == 2) {
        base = *TOVIK_TRY(one_string(c.doc(), c.arg(1)));
    } else if (c.ev.base_uri) {
        base = *c.ev.base_uri;
    } else {
        return std::unexpected(Error("FONS0005", "no base-uri available in the static context"));
    }
    std::string r = TOVIK_TRY(resolve_uri_checked(base, reference));
    return one(Atomic::any_uri(r));
}

Result<Sequence> fn_base_uri(Call& c) {
    if (c.arity() == 0) {
        TOVIK_TRY(context_node(c.focus));
    } else {
        TOVIK_TRY(one_opt_node(c.arg(0)));
    }
    return Sequence{};
}

Result<Sequence> fn_static_base_uri(Call& c) {
    if (!c.ev.base_uri) return Sequence{};
    return one(Atomic::any_uri(*c.ev.base_uri));
}

Result<Sequence> fn_document_uri(Call& c) {
    auto node = TOVIK_TRY(node_arg_or_context(c.focus, c.arity() == 1 ? &c.args[0] : nullptr));
    if (!node) return Sequence{};
    auto it = c.ev.document_uris.find(*node);
    if (it == c.ev.document_uris.end()) return Sequence{};
    return one_str(it->second);
}

constexpr Entry ENTRIES[] = {
    {"base-uri", 0, 1, fn_base_uri},
    {"document-uri", 0, 1, fn_document_uri},
    {"encode-for-uri", 1, 1, fn_encode_for_uri},
    {"escape-html-uri", 1, 1, fn_escape_html_uri},
    {"iri-to-uri", 1, 1, fn_iri_to_uri},
    {"resolve-uri", 1, 2, fn_resolve_uri},
    {"static-base-uri", 0, 0, fn_static_base_uri},
};

}  // namespace

std::span<const Entry> uri_entries() { return ENTRIES; }

std::string remove_dot_segments(std::string_view path) {
    const bool final_slash = path.ends_with("/") || path.ends_with("/.") || path.ends_with("/..");
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = path.find('/', start);
        segments.push_back(
            path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    const bool rooted = path.starts_with("/");
    std::vector<std::string_view> kept;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        std::string_view s = segments[i];
        if (s == ".") continue;
        if (s == "..") {
            if (!kept.empty() && !(rooted && kept.size() == 1)) kept.pop_back();
            continue;
        }
        kept.push_back(s);
    }
    std::string out;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out += kept[i];
    }
    if (rooted && kept.size() == 1 && kept[0].empty()) out.push_back('/');
    if (final_slash && !out.ends_with("/")) out += '/';
    return out;
}

Result<std::string> resolve_uri_checked(std::string_view base, std::string_view reference) {
    if (!valid_uri_text(reference))
        return std::unexpected(forg2(fmt::format("invalid URI '{}'", reference)));
    if (!valid_uri_text(base)) return std::unexpected(forg2(fmt::format("invalid URI '{}'", base)));
    if (scheme_of(reference)) return std::string(reference);
    if (std::size_t colon = reference.find(':'); colon != std::string_view::npos) {
        std::string_view head = reference.substr(0, colon);
        if (head.empty() || head.find_first_of("/?#") == std::string_view::npos) {
            return std::unexpected(forg2(fmt::format("invalid relative URI '{}'", reference)));
        }
    }
    if (!scheme_of(base) && !base.starts_with("/")) {
        return std::unexpected(forg2(fmt::format("base URI '{}' is not absolute", base)));
    }
    if (base.find('#') != std::string_view::npos) {
        return std::unexpected(forg2(fmt::format("base URI '{}' has a fragment", base)));
    }
    UriParts b = split_base(base);
    if (reference.starts_with("//")) {
        return b.scheme ? fmt::format("{}:{}", *b.scheme, reference) : std::string(reference);
    }
    if (reference.empty()) return std::string(base);
    if (reference.starts_with("#")) return std::string(base) + std::string(reference);
    if (reference.starts_with("?")) return recompose(b, b.path) + std::string(reference);
    if (reference.starts_with("/")) return recompose(b, remove_dot_segments(reference));
    std::string merged;
    if (b.authority && b.path.empty()) {
        merged = fmt::format("/{}", reference);
    } else if (std::size_t slash = b.path.rfind('/'); slash != std::string::npos) {
        merged = b.path.substr(0, slash + 1) + std::string(reference);
    } else {
        merged = std::string(reference);
    }
    return recompose(b, remove_dot_segments(merged));
}

std::optional<std::string> resolve_uri(std::string_view relative, std::string_view base) {
    auto r = resolve_uri_checked(base, relative);
    if (!r) return std::nullopt;
    return std::move(*r);
}

}  // namespace schematron_xpath::functions
