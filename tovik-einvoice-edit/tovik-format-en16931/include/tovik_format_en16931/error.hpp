#pragma once

// The failure of reading an invoice text. Its texts are German.

#include <cstdint>
#include <string>

namespace tovik_format_en16931 {

struct ExtractError {
    enum class Kind : std::uint8_t {
        Xml,            // not a well-formed XML document; carries the reader's message
        UnknownFormat,  // no binding recognises the document element
    };
    Kind kind = Kind::UnknownFormat;
    std::string xml_message;  // the XML reader's message, for Kind::Xml

    static ExtractError xml(std::string reader_message) {
        return {Kind::Xml, std::move(reader_message)};
    }
    static ExtractError unknown_format() { return {Kind::UnknownFormat, {}}; }

    // "XML nicht parsebar: {}" or "kein bekanntes Rechnungsformat".
    std::string message() const;
    bool operator==(const ExtractError&) const = default;
};

}  // namespace tovik_format_en16931
