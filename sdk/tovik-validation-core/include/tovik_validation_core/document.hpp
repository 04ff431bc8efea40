#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <tovik_common/shared_string.hpp>

// The value types every step of the validation front shares.
namespace tovik_validation_core {

enum class DocumentKind : std::uint8_t { Pdf = 0, Xml = 1, Other = 2 };

// Five or more bytes starting "%PDF-" are a PDF; else, after an optional
// UTF-8 byte-order mark and white space, a "<" is XML; anything else is other.
DocumentKind detect_kind(std::string_view bytes);

// An XML document's text, shared with whoever holds it and read by the checks
// in place: a large invoice is not copied to be checked. The text must not
// change while it is shared.
struct XmlText {
    std::shared_ptr<const std::string> text;
};

// Why a document or a step was not checked.
enum class CauseKind : std::uint8_t {
    NotAPdf = 0,
    NoInvoice = 1,
    UnknownFormat = 2,  // carries the root element's local name
    NoProfile = 3,
    UnknownProfile = 4,  // carries the claimed identifier as written (trimmed)
    NotReadable = 5,     // carries a message
    NotBuilt = 6,
    EngineFailed = 7,  // carries a message
};

struct Cause {
    CauseKind kind;
    std::string text;  // empty for the kinds that carry nothing

    bool operator==(const Cause&) const = default;
};

struct Document {
    std::string bytes;               // the input as handed over
    std::optional<std::string> xml;  // the invoice XML, once known
    DocumentKind kind = DocumentKind::Other;
    // Why a PDF gave no invoice XML when it is not that it carries none (an
    // attached invoice too large to read).
    std::optional<Cause> no_xml;

    // Classifies the bytes; XML input keeps a copy of itself as its XML.
    static Document detect(std::string bytes);
};

enum class Severity : std::uint8_t { Error = 0, Warning = 1, Info = 2 };

// The texts of a finding are shared by its copies: a check that finds the
// same fault on each of many lines makes one message and rule name for all.
using tovik_common::SharedString;

struct Finding {
    SharedString message;
    std::optional<SharedString> rule_id;   // none for XML and schema findings
    std::optional<SharedString> location;  // an XPath, or "line N"
    Severity severity = Severity::Error;

    bool operator==(const Finding&) const = default;
};

}  // namespace tovik_validation_core
