#pragma once

// URI references (RFC 3986): parsing, writing back, resolution against a base,
// percent-escaping and path normalisation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovik_xml::uri {

// A parsed reference. Text fields are stored percent-decoded, except raw_query.
struct XmlUri {
    std::optional<std::string> scheme;
    std::optional<std::string> host;  // a bracketed literal keeps its brackets
    std::optional<std::string> userinfo;
    std::int32_t port = 0;  // 0 none; -1 "//" with empty host and no port
    std::optional<std::string> path;
    std::optional<std::string> query;
    std::optional<std::string> raw_query;  // present whenever query is
    std::optional<std::string> fragment;

    // None when the text is not a URI reference.
    static std::optional<XmlUri> parse(std::string_view text);
    // Clears the record and parses into it; true on failure (the record is left cleared).
    bool parse_reference(std::string_view text);
    // Sets every text field to none (the port is kept).
    void clean();
    // The reference written back with percent-escaping.
    std::string save() const;
};

// `ref` resolved against `base`; none when it cannot be built.
std::optional<std::string> build_uri(std::string_view ref, std::optional<std::string_view> base);

// Escapes every byte but letters, digits, @!'()*-._~ and the bytes of `keep`.
std::string uri_escape_str(std::string_view text, std::string_view keep);

// Percent-decodes (stopping at a decoded NUL) and replaces invalid UTF-8 by U+FFFD.
std::string uri_unescape_string(std::string_view text);

// A text with "://" escaped except for URL punctuation; any other text unchanged.
std::string canonic_path(std::string_view path);

// Removes "." and resolvable ".." segments and collapses "/" runs.
std::string normalize_uri_path(std::string_view path);

// Inner steps, public for their users and tests.
std::string unescape(std::string_view bytes);
std::string normalize_path(std::string_view path, bool dot_rule);
std::string into_string(std::string_view bytes);

}  // namespace tovik_xml::uri
