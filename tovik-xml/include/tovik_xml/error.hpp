#pragma once

// Error records of the XML processor: one plain value per diagnostic, with the
// processor's numbering of domains, codes and levels, and ordered lists of them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovik_xml::tree {
class Document;
}

namespace tovik_xml::error {

// Domains.
inline constexpr std::uint32_t DOMAIN_PARSER = 1;
inline constexpr std::uint32_t DOMAIN_NAMESPACE = 3;
inline constexpr std::uint32_t DOMAIN_DTD = 4;
inline constexpr std::uint32_t DOMAIN_IO = 8;
inline constexpr std::uint32_t DOMAIN_PATTERN = 12;
inline constexpr std::uint32_t DOMAIN_SCHEMAS_PARSER = 16;
inline constexpr std::uint32_t DOMAIN_SCHEMAS_VALID = 17;
inline constexpr std::uint32_t DOMAIN_VALID = 23;

// Levels.
inline constexpr std::uint32_t LEVEL_WARNING = 1;
inline constexpr std::uint32_t LEVEL_ERROR = 2;
inline constexpr std::uint32_t LEVEL_FATAL = 3;

// A window of an input around the error position.
struct ErrorInput {
    std::string text;  // at most 80 bytes of whole characters of one line
    std::optional<std::string> file;
    std::uint64_t offset = 0;  // error position inside `text`, in bytes
    std::uint32_t line = 0;
};

struct ErrorContext {
    ErrorInput input;
    // The nameless input (an entity's replacement text) read on top of `input`.
    std::optional<ErrorInput> inner;
};

struct XmlError {
    std::uint32_t domain = 0;
    std::uint32_t code = 0;
    std::uint32_t level = 0;
    std::string message;
    std::optional<std::string> file;
    std::int32_t line = 0;  // 0 or less: no line
    std::uint32_t column = 0;
    std::optional<std::string> str_arg1;
    std::optional<std::string> str_arg2;
    std::optional<std::string> str_arg3;
    std::int32_t int_arg = 0;
    std::optional<std::string> node_name;
    std::optional<ErrorContext> context;
};

// The ordered list of records, in the order they were raised.
class ErrorCollector {
  public:
    void push(XmlError record) { records.push_back(std::move(record)); }
    void clear() { records.clear(); }
    std::size_t size() const { return records.size(); }
    bool empty() const { return records.empty(); }
    const XmlError& operator[](std::size_t i) const { return records[i]; }
    XmlError& operator[](std::size_t i) { return records[i]; }
    XmlError& back() { return records.back(); }
    const XmlError& back() const { return records.back(); }
    auto begin() const { return records.begin(); }
    auto end() const { return records.end(); }
    auto begin() { return records.begin(); }
    auto end() { return records.end(); }

    std::vector<XmlError> records;
};

// Completes a record from a node of a document: the nearest element's name,
// the document's url as file when the record has none, the node's line when
// the record has none (-1 when the tree knows no line). Fields already set are
// kept.
void update_from_node(XmlError& record, const tree::Document& doc, std::uint32_t node);

}  // namespace tovik_xml::error
