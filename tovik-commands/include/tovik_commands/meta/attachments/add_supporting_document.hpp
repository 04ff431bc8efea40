#pragma once

// The argument record of `add_supporting_document` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/entries.hpp>

namespace tovik_commands::meta::add_supporting_document {

struct AddSupportingDocument {
    TOVIK_SUPPORTING_DOCUMENT_FIELDS;

    static constexpr std::string_view NAME = "AddSupportingDocument";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        entries::visit_supporting_document(
            self, v,
            "The content of the file, base64-encoded. The MIME type and the file\nname hang on "
            "it and cannot be written without it.");
    }
    TOVIK_ACTION_RECORD("add_supporting_document", Attachments, 1);
};

TOVIK_ACTION_OPERATIONS(AddSupportingDocument);

}  // namespace tovik_commands::meta::add_supporting_document
