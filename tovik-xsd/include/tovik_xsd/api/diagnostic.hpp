#pragma once

// One diagnostic of the schema processor: a copy of an error record of the XML
// parser or the schema processor, with its display forms.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include <tovik_xml/error.hpp>

namespace tovik_xsd::api {

struct Diagnostic {
    std::uint32_t level = 0;  // 1 warning, 2 error, 3 fatal
    std::uint32_t domain = 0;
    std::uint32_t code = 0;
    std::string text;  // the message as the reporter built it (ending in "\n")
    std::optional<std::string> file;
    std::int32_t line = 0;  // 0 or less: none
    std::uint32_t column = 0;
    std::optional<std::string> str1;
    std::optional<std::string> str2;
    std::optional<std::string> str3;
    std::optional<std::string> node_name;

    static Diagnostic from(const tovik_xml::error::XmlError& record);
    // The message without its trailing line feeds.
    std::string message() const;
    // "file:line: message", "file: message" or the message alone.
    std::string display() const;
    bool is_error() const { return level > 1; }
    bool operator==(const Diagnostic&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Diagnostic& d);

}  // namespace tovik_xsd::api
