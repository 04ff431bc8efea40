#pragma once

// The argument record of `set_supporting_document` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_supporting_document {

struct SetSupportingDocument {
    std::size_t at = 0;
    std::string reference;
    std::optional<std::string> description;
    std::optional<std::string> external_location;
    std::optional<std::string> attached_document;
    std::optional<std::string> attached_document_mime_code;
    std::optional<std::string> attached_document_filename;

    static constexpr std::string_view NAME = "SetSupportingDocument";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-24"});
        v("reference", self.reference, action::FieldInfo{.term = "BT-122"});
        v("description", self.description, action::FieldInfo{.term = "BT-123"});
        v("external_location", self.external_location, action::FieldInfo{.term = "BT-124"});
        v("attached_document", self.attached_document,
          action::FieldInfo{
              .description =
                  "The content of the file, base64-encoded. An empty text takes the\nattachment "
                  "out — with the MIME type and the file name that hang on it.",
              .term = "BT-125"});
        v("attached_document_mime_code", self.attached_document_mime_code,
          action::FieldInfo{.term = "BT-125-1"});
        v("attached_document_filename", self.attached_document_filename,
          action::FieldInfo{.term = "BT-125-2"});
    }
    TOVIK_ACTION_RECORD("set_supporting_document", Attachments, 3);
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { NoSuchDocument };
    Kind kind = Kind::NoSuchDocument;
    std::size_t at{};
    std::size_t documents{};
    std::string message() const;
};

TOVIK_ACTION_OPERATIONS(SetSupportingDocument);

}  // namespace tovik_commands::meta::set_supporting_document
