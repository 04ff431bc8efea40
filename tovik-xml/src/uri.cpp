#include "tovik_xml/uri.hpp"

#include <vector>

#include <fmt/format.h>
#include <tovik_common/text.hpp>
#include <tovik_xml/parser_internals.hpp>

namespace tovik_xml::uri {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
using tovik_common::text::is_ascii_digit;
bool is_hex(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hex_value(char c) {
    if (is_ascii_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}
bool is_unreserved(char c) {
    return is_alpha(c) || is_ascii_digit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool is_sub_delim(char c) {
    switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
            return true;
        default:
            return false;
    }
}

// A reader over the text that treats a NUL byte like the end.
struct Cursor {
    std::string_view s;
    std::size_t i = 0;
    char at(std::size_t k) const { return k < s.size() ? s[k] : '\0'; }
    char cur() const { return at(i); }
    bool at_end() const { return i >= s.size() || s[i] == '\0'; }
    // Length of a percent escape at k, or 0.
    std::size_t pct(std::size_t k) const {
        return at(k) == '%' && is_hex(at(k + 1)) && is_hex(at(k + 2)) ? 3 : 0;
    }
    // Length of a pchar at k, or 0.
    std::size_t pchar(std::size_t k) const {
        char c = at(k);
        if (c == '\0') return 0;
        if (is_unreserved(c) || is_sub_delim(c) || c == ':' || c == '@') return 1;
        return pct(k);
    }
};

std::string store(std::string_view raw) { return into_string(unescape(raw)); }

bool parse_authority(Cursor& c, XmlUri& u) {
    std::size_t j = c.i;
    for (;;) {
        char ch = c.at(j);
        if (is_unreserved(ch) || is_sub_delim(ch) || ch == ':') {
            ++j;
        } else if (std::size_t n = c.pct(j)) {
            j += n;
        } else {
            break;
        }
    }
    if (c.at(j) == '@') {
        u.userinfo = store(c.s.substr(c.i, j - c.i));
        c.i = j + 1;
    }
    if (c.cur() == '[') {
        std::size_t k = c.i + 1;
        while (k < c.s.size() && c.s[k] != ']' && c.s[k] != '\0') ++k;
        if (k >= c.s.size() || c.s[k] != ']') return false;
        u.host = store(c.s.substr(c.i, k + 1 - c.i));
        c.i = k + 1;
    } else {
        std::size_t k = c.i;
        for (;;) {
            char ch = c.at(k);
            if (is_unreserved(ch) || is_sub_delim(ch)) {
                ++k;
            } else if (std::size_t n = c.pct(k)) {
                k += n;
            } else {
                break;
            }
        }
        if (k > c.i) u.host = store(c.s.substr(c.i, k - c.i));
        c.i = k;
    }
    if (c.cur() == ':') {
        ++c.i;
        if (!is_ascii_digit(c.cur())) return false;
        std::int64_t port = 0;
        while (is_ascii_digit(c.cur())) {
            port = port * 10 + (c.cur() - '0');
            if (port > 2147483647) return false;
            ++c.i;
        }
        u.port = static_cast<std::int32_t>(port);
    }
    return true;
}

void skip_segment(Cursor& c) {
    while (std::size_t n = c.pchar(c.i)) c.i += n;
}

void set_path(XmlUri& u, const Cursor& c, std::size_t start) {
    if (c.i > start) u.path = store(c.s.substr(start, c.i - start));
}

// "/" segments, possibly none.
void parse_path_ab_empty(Cursor& c, XmlUri& u) {
    std::size_t start = c.i;
    while (c.cur() == '/') {
        ++c.i;
        skip_segment(c);
    }
    set_path(u, c, start);
}

// "/" [ segment-nz *( "/" segment ) ]
void parse_path_absolute(Cursor& c, XmlUri& u) {
    std::size_t start = c.i;
    ++c.i;  // the "/"
    if (c.pchar(c.i)) {
        skip_segment(c);
        while (c.cur() == '/') {
            ++c.i;
            skip_segment(c);
        }
    }
    set_path(u, c, start);
}

void parse_path_rootless(Cursor& c, XmlUri& u) {
    std::size_t start = c.i;
    skip_segment(c);
    while (c.cur() == '/') {
        ++c.i;
        skip_segment(c);
    }
    set_path(u, c, start);
}

void parse_query(Cursor& c, XmlUri& u) {
    if (c.cur() != '?') return;
    ++c.i;
    std::size_t start = c.i;
    for (;;) {
        char ch = c.cur();
        if (ch == '/' || ch == '?') {
            ++c.i;
        } else if (std::size_t n = c.pchar(c.i)) {
            c.i += n;
        } else {
            break;
        }
    }
    std::string_view raw = c.s.substr(start, c.i - start);
    u.query = store(raw);
    u.raw_query = std::string(raw);
}

void parse_fragment(Cursor& c, XmlUri& u) {
    if (c.cur() != '#') return;
    ++c.i;
    std::size_t start = c.i;
    for (;;) {
        char ch = c.cur();
        if (ch == '/' || ch == '?' || ch == '[' || ch == ']') {
            ++c.i;
        } else if (std::size_t n = c.pchar(c.i)) {
            c.i += n;
        } else {
            break;
        }
    }
    u.fragment = store(c.s.substr(start, c.i - start));
}

bool parse_absolute(std::string_view text, XmlUri& u) {
    Cursor c{text};
    if (!is_alpha(c.cur())) return false;
    std::size_t j = 1;
    while (is_alpha(c.at(j)) || is_ascii_digit(c.at(j)) || c.at(j) == '+' || c.at(j) == '-' ||
           c.at(j) == '.') {
        ++j;
    }
    if (c.at(j) != ':') return false;
    u.scheme = std::string(text.substr(0, j));
    c.i = j + 1;
    if (c.cur() == '/' && c.at(c.i + 1) == '/') {
        c.i += 2;
        if (!parse_authority(c, u)) return false;
        if (!u.host && u.port == 0) u.port = -1;
        parse_path_ab_empty(c, u);
    } else if (c.cur() == '/') {
        parse_path_absolute(c, u);
    } else if (c.pchar(c.i)) {
        parse_path_rootless(c, u);
    }
    parse_query(c, u);
    parse_fragment(c, u);
    return c.at_end();
}

bool parse_relative(std::string_view text, XmlUri& u) {
    Cursor c{text};
    if (c.cur() == '/' && c.at(1) == '/') {
        c.i = 2;
        if (!parse_authority(c, u)) return false;
        if (!u.host && u.port == 0) u.port = -1;
        parse_path_ab_empty(c, u);
    } else if (c.cur() == '/') {
        parse_path_absolute(c, u);
    } else if (c.pchar(0)) {
        if (c.cur() == ':') return false;
        std::size_t start = c.i;
        while (c.cur() != ':') {
            std::size_t n = c.pchar(c.i);
            if (n == 0) break;
            c.i += n;
        }
        while (c.cur() == '/') {
            ++c.i;
            skip_segment(c);
        }
        set_path(u, c, start);
    }
    parse_query(c, u);
    parse_fragment(c, u);
    return c.at_end();
}

// Writes every byte not in letters, digits or `keep` as an upper-case escape.
std::string escape_keeping(std::string_view text, std::string_view keep) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (is_alpha(ch) || is_ascii_digit(ch) ||
            (ch != '\0' && keep.find(ch) != std::string_view::npos)) {
            out.push_back(ch);
        } else {
            auto b = static_cast<unsigned char>(ch);
            out.push_back('%');
            out.push_back(HEX[b >> 4]);
            out.push_back(HEX[b & 15]);
        }
    }
    return out;
}

constexpr std::string_view KEEP_USERINFO = "!$&'()*+,-.:;=_~";
constexpr std::string_view KEEP_PATH = "!$&'()*+,-./;=@_~";
constexpr std::string_view KEEP_QUERY = "!$&'()*+,-./:;=?@[]_~";

}  // namespace

std::string unescape(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '%' && i + 2 < bytes.size() && is_hex(bytes[i + 1]) && is_hex(bytes[i + 2])) {
            c = static_cast<char>(hex_value(bytes[i + 1]) * 16 + hex_value(bytes[i + 2]));
            i += 2;
        }
        if (c == '\0') break;
        out.push_back(c);
    }
    return out;
}

std::string into_string(std::string_view b) { return parser_internals::to_valid_utf8(b); }

void XmlUri::clean() {
    scheme.reset();
    host.reset();
    userinfo.reset();
    path.reset();
    query.reset();
    raw_query.reset();
    fragment.reset();
}

bool XmlUri::parse_reference(std::string_view text) {
    clean();
    port = 0;
    if (parse_absolute(text, *this)) return false;
    clean();
    port = 0;
    if (parse_relative(text, *this)) return false;
    clean();
    port = 0;
    return true;
}

std::optional<XmlUri> XmlUri::parse(std::string_view text) {
    XmlUri u;
    if (u.parse_reference(text)) return std::nullopt;
    return u;
}

std::string XmlUri::save() const {
    std::string out;
    if (scheme) {
        out.append(*scheme);
        out.push_back(':');
    }
    if (host || port != 0) {
        out.append("//");
        if (userinfo) {
            out.append(escape_keeping(*userinfo, KEEP_USERINFO));
            out.push_back('@');
        }
        if (host) out.append(*host);
        if (port >= 1) out.append(fmt::format(":{}", port));
    }
    if (path) {
        std::string_view p = *path;
        if (scheme && *scheme == "file" && p.size() >= 3 && p[0] == '/' && is_alpha(p[1]) &&
            p[2] == ':') {
            out.append(p.substr(0, 3));
            p.remove_prefix(3);
        }
        out.append(escape_keeping(p, KEEP_PATH));
    }
    if (raw_query) {
        out.push_back('?');
        out.append(*raw_query);
    } else if (query) {
        out.push_back('?');
        out.append(escape_keeping(*query, KEEP_QUERY));
    }
    if (fragment) {
        out.push_back('#');
        out.append(escape_keeping(*fragment, KEEP_QUERY));
    }
    return out;
}

std::string normalize_path(std::string_view path, bool dot_rule) {
    if (path.empty()) return std::string();
    bool leading = path.front() == '/';
    struct Seg {
        std::string_view text;
        bool removable;
    };
    std::vector<Seg> segs;
    bool trailing = false;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        if (i >= path.size()) {
            trailing = !segs.empty();
            break;
        }
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view seg = path.substr(i, j - i);
        bool last = j >= path.size() || path.find_first_not_of('/', j) == std::string_view::npos;
        if (seg == ".") {
            trailing = last && !segs.empty();
        } else if (seg == ".." && !segs.empty() && segs.back().removable) {
            segs.pop_back();
            trailing = last && !segs.empty();
        } else {
            segs.push_back({seg, seg != ".."});
            trailing = last && j < path.size();
        }
        i = j;
        if (last) break;
    }
    std::string out;
    if (leading) out.push_back('/');
    for (std::size_t k = 0; k < segs.size(); ++k) {
        if (k) out.push_back('/');
        out.append(segs[k].text);
    }
    if (trailing && !segs.empty()) out.push_back('/');
    if (out.empty() && dot_rule) out = ".";
    return out;
}

std::string normalize_uri_path(std::string_view path) { return normalize_path(path, false); }

std::string uri_escape_str(std::string_view text, std::string_view keep) {
    static constexpr std::string_view ALWAYS = "@!'()*-._~";
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (is_alpha(ch) || is_ascii_digit(ch) || ALWAYS.find(ch) != std::string_view::npos ||
            (ch != '\0' && keep.find(ch) != std::string_view::npos)) {
            out.push_back(ch);
        } else {
            auto b = static_cast<unsigned char>(ch);
            out.push_back('%');
            out.push_back(HEX[b >> 4]);
            out.push_back(HEX[b & 15]);
        }
    }
    return into_string(out);
}

std::string uri_unescape_string(std::string_view text) { return into_string(unescape(text)); }

std::string canonic_path(std::string_view path) {
    if (path.find("://") == std::string_view::npos) return std::string(path);
    return uri_escape_str(path, ":/?#[]@!$&()*+,;='%");
}

std::optional<std::string> build_uri(std::string_view ref, std::optional<std::string_view> base) {
    if (!base) return std::string(ref);
    std::string_view b = *base;
    bool base_is_url = b.find("://") != std::string_view::npos;
    if (ref.empty()) {
        if (base_is_url) {
            auto bu = XmlUri::parse(b);
            if (!bu) return std::nullopt;
            bu->fragment.reset();
            return bu->save();
        }
        if (b.empty()) return std::nullopt;
        return std::string(b);
    }
    auto r = XmlUri::parse(ref);
    if (!r) return std::nullopt;
    if (r->scheme) return std::string(ref);

    if (!base_is_url) {
        std::size_t hash = ref.find('#');
        std::string_view before = ref.substr(0, hash);
        std::string_view frag =
            hash == std::string_view::npos ? std::string_view() : ref.substr(hash);
        std::string decoded = into_string(unescape(before));
        std::string out;
        if (!b.empty() && (decoded.empty() || decoded.front() != '/')) {
            std::size_t slash = b.rfind('/');
            if (slash != std::string_view::npos) {
                out = normalize_path(std::string(b.substr(0, slash + 1)) + decoded, true);
            } else {
                out = decoded;
            }
        } else {
            out = decoded;
        }
        out.append(frag);
        return out;
    }

    auto bu = XmlUri::parse(b);
    if (!bu) return r->save();

    XmlUri res;
    if (!r->path && !r->host && r->port == 0) {
        res.scheme = bu->scheme;
        res.userinfo = bu->userinfo;
        res.host = bu->host;
        res.port = bu->port;
        res.path = bu->path;
        if (r->query || r->raw_query) {
            res.query = r->query;
            res.raw_query = r->raw_query;
        } else {
            res.query = bu->query;
            res.raw_query = bu->raw_query;
        }
        res.fragment = r->fragment;
        return res.save();
    }
    res.scheme = bu->scheme;
    res.query = r->query;
    res.raw_query = r->raw_query;
    res.fragment = r->fragment;
    if (r->host || r->port != 0) {
        res.userinfo = r->userinfo;
        res.host = r->host;
        res.port = r->port;
        res.path = r->path;
        return res.save();
    }
    res.userinfo = bu->userinfo;
    res.host = bu->host;
    res.port = bu->port;
    std::string rpath = r->path.value_or(std::string());
    if (!rpath.empty() && rpath.front() == '/') {
        res.path = rpath;
        return res.save();
    }
    std::string merged;
    if (bu->path) {
        std::size_t slash = bu->path->rfind('/');
        if (slash != std::string::npos) merged = bu->path->substr(0, slash + 1);
    }
    if (!rpath.empty() && merged.empty() && (bu->host || bu->port != 0)) merged.push_back('/');
    merged.append(rpath);
    std::string norm = normalize_uri_path(merged);
    if (!norm.empty()) res.path = norm;
    return res.save();
}

}  // namespace tovik_xml::uri
