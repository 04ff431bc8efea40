#pragma once

// XMP packet decoding: bytes in any Unicode encoding to UTF-8 text, and the
// repair of characters that XML forbids. XmpError is the error of the whole
// XMP reader.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace zandor_xmp {

struct XmpError {
    enum class Kind {
        Decode,  // "ungültiges UTF-16", "ungültiges UTF-32"
        Xml,     // the XML reader's error text
        Rdf,     // "kein x:xmpmeta/rdf:RDF gefunden", "Property-Element '{}' ohne Namespace"
    };
    Kind kind = Kind::Rdf;
    std::string text;
    const std::string& message() const { return text; }
    bool operator==(const XmpError&) const = default;
};

using ByteView = std::span<const std::uint8_t>;

}  // namespace zandor_xmp

namespace zandor_xmp::decode {

struct Decoded {
    std::string text;  // UTF-8
    std::string
        encoding;  // "UTF-8", "UTF-16BE", "UTF-16LE", "UTF-16", "UTF-32BE", "UTF-32LE", "UTF-32"
};

std::expected<Decoded, XmpError> decode(ByteView bytes);

// Replaces characters XML 1.0 forbids, raw or as character references, by a blank.
std::string fix_control_chars(std::string_view text);

}  // namespace zandor_xmp::decode
