#include "tovik_xsd/api/resource.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include <tovik_xml/uri.hpp>

namespace tovik_xsd::api::resource {

namespace fs = std::filesystem;
using tovik_xml::parser_internals::ParserInput;

namespace {

bool ascii_istarts_with(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A scheme of two or more characters (RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ))
// before the first colon; one letter before it is a drive letter.
bool has_other_scheme(std::string_view loc) {
    std::size_t colon = loc.find(':');
    if (colon == std::string_view::npos || colon <= 1 || !is_alpha(loc[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        char c = loc[i];
        if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

std::optional<std::string> percent_decode(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '%' &&
            (i + 2 >= text.size() + 0 || !is_hex(text[i + 1]) || !is_hex(text[i + 2])))
            return std::nullopt;
    return tovik_xml::uri::uri_unescape_string(text);
}

bool under(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator of the root
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

std::expected<std::string, std::uint32_t> read_whole(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec))
        return std::unexpected(ec && ec.value() == EACCES ? IO_REFUSED : IO_NOT_FOUND);
    if (fs::is_directory(path, ec)) return std::unexpected(IO_UNKNOWN);
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(errno == EACCES ? IO_REFUSED : IO_UNKNOWN);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected(IO_UNKNOWN);
    return bytes;
}

}  // namespace

std::optional<fs::path> resolved(const fs::path& path) {
    std::error_code ec;
    fs::path canon = fs::canonical(path, ec);
    if (!ec) return canon;
    fs::path abs = path;
    if (path.is_relative()) {
        fs::path cwd = fs::current_path(ec);
        if (ec) return std::nullopt;
        abs = cwd / path;
    }
    fs::path out;
    for (const fs::path& part : abs) {
        if (part == ".") continue;
        if (part == "..") {
            if (out.has_relative_path()) out = out.parent_path();
            continue;
        }
        out /= part;
    }
    return out;
}

std::uint32_t Loader::refuse(std::string_view url, Reason reason) {
    blocked_.push_back(Blocked{std::string(url), reason});
    return reason == Reason::Scheme ? IO_NETWORK_REFUSED : IO_REFUSED;
}

std::expected<ParserInput, std::uint32_t> Loader::load(tovik_xml::parser::ctxt::ParserCtxt&,
                                                       std::string_view url,
                                                       tovik_xml::parser::sax::OptText,
                                                       std::uint8_t kind) {
    return load(url, kind);
}

std::expected<ParserInput, std::uint32_t> Loader::load(std::string_view url, std::uint8_t kind) {
    if ((kind != tovik_xml::parser::sax::LOAD_DOCUMENT || access_.refuse_all) &&
        !access_.allow_any_kind)
        return std::unexpected(refuse(url, Reason::Kind));
    for (const MemoryFile& f : access_.files)
        if (f.name == url)
            return ParserInput::from_bytes(f.bytes ? *f.bytes : std::string(), std::string(url));
    std::string path;
    std::size_t cut = 0;
    if (ascii_istarts_with(url, "file://localhost/"))
        cut = 16;
    else if (ascii_istarts_with(url, "file:///"))
        cut = 7;
    else if (ascii_istarts_with(url, "file:/"))
        cut = 5;
    if (cut != 0) {
        auto decoded = percent_decode(url.substr(cut));
        if (!decoded) return std::unexpected(refuse(url, Reason::Scheme));
        path = std::move(*decoded);
    } else if (has_other_scheme(url)) {
        return std::unexpected(refuse(url, Reason::Scheme));
    } else {
        path = std::string(url);
    }
    fs::path to_read = path;
    if (access_.roots) {
        // The path checked against the roots is the one read, so that a link swapped in
        // between cannot lead outside them.
        auto res = resolved(path);
        bool inside = false;
        if (res)
            for (const std::string& root : *access_.roots) {
                fs::path r = resolved(root).value_or(fs::path(root));
                if (under(*res, r)) {
                    inside = true;
                    break;
                }
            }
        if (!inside) return std::unexpected(refuse(url, Reason::Outside));
        to_read = *res;
    }
    auto bytes = read_whole(to_read);
    if (!bytes) return std::unexpected(bytes.error());
    return ParserInput::from_bytes(std::move(*bytes), tovik_xml::uri::canonic_path(url));
}

}  // namespace tovik_xsd::api::resource
