#pragma once

// The argument record of `add_supporting_document` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::add_supporting_document {

struct AddSupportingDocument {
    std::string reference;
    std::optional<std::string> description;
    std::optional<std::string> external_location;
    std::optional<std::string> attached_document;
    std::optional<std::string> attached_document_mime_code;
    std::optional<std::string> attached_document_filename;

    static constexpr std::string_view NAME = "AddSupportingDocument";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("reference", self.reference, action::FieldInfo{.term = "BT-122"});
        v("description", self.description, action::FieldInfo{.term = "BT-123"});
        v("external_location", self.external_location, action::FieldInfo{.term = "BT-124"});
        v("attached_document", self.attached_document,
          action::FieldInfo{.description =
                                "The content of the file, base64-encoded. The MIME type and the "
                                "file\nname hang on it and cannot be written without it.",
                            .term = "BT-125"});
        v("attached_document_mime_code", self.attached_document_mime_code,
          action::FieldInfo{.term = "BT-125-1"});
        v("attached_document_filename", self.attached_document_filename,
          action::FieldInfo{.term = "BT-125-2"});
    }
    TOVIK_ACTION_RECORD("add_supporting_document", Attachments, 1);
};

TOVIK_ACTION_OPERATIONS(AddSupportingDocument);

}  // namespace tovik_commands::meta::add_supporting_document
