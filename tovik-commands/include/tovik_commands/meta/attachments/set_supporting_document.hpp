#pragma once

// The argument record of `set_supporting_document` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/entries.hpp>

namespace tovik_commands::meta::set_supporting_document {

struct SetSupportingDocument {
    std::size_t at = 0;
    TOVIK_SUPPORTING_DOCUMENT_FIELDS;

    static constexpr std::string_view NAME = "SetSupportingDocument";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-24"});
        entries::visit_supporting_document(
            self, v,
            "The content of the file, base64-encoded. An empty text takes the\nattachment "
            "out — with the MIME type and the file name that hang on it.");
    }
    TOVIK_ACTION_RECORD("set_supporting_document", Attachments, 3);
};

TOVIK_ACTION_OPERATIONS(SetSupportingDocument);

}  // namespace tovik_commands::meta::set_supporting_document
