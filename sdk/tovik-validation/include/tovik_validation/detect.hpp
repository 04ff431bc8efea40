#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <einvoice_core/format.hpp>
#include <tovik_validation_core/document.hpp>

namespace tovik_xml::tree {
class Document;
}

// Which catalogue format an invoice claims and fits, and which schema checks
// it, decided from one parse that fetches nothing.
namespace tovik_validation::detect {

using tovik_validation_core::Cause;
using tovik_validation_core::Finding;

using XsdSlot = std::expected<const schemas_core::Target*, Cause>;
using SchematronSlot = std::expected<const einvoice_core::Format*, Cause>;

struct Slots {
    XsdSlot xsd;
    SchematronSlot schematron;
};

struct NotReadable {
    std::string message;  // the first finding's message
    std::vector<Finding> findings;
};

using Detection = std::variant<NotReadable, Slots>;

// `in_pdf`: the XML was taken out of a PDF.
Detection look(std::string_view xml, bool in_pdf);

// The trimmed text of the direct text children of the element at the end of
// a local-name path below `root` (namespaces not compared); none when a step
// has no such child.
std::optional<std::string> claimed(const tovik_xml::tree::Document& doc, std::uint32_t root,
                                   std::span<const std::string_view> path);

}  // namespace tovik_validation::detect

namespace tovik_validation {

// The format the invoice fits, or why none: detection without validation.
std::expected<const einvoice_core::Format*, tovik_validation_core::Cause> identify(
    std::string_view xml, bool in_pdf);

// Every catalogue format, sorted for display.
std::vector<const einvoice_core::Format*> formats();

}  // namespace tovik_validation
