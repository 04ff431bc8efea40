#pragma once

// The argument record of `remove_supporting_document` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::remove_supporting_document {

struct RemoveSupportingDocument {
    std::size_t at = 0;

    static constexpr std::string_view NAME = "RemoveSupportingDocument";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-24"});
    }
    TOVIK_ACTION_RECORD("remove_supporting_document", Attachments, 3);
};

TOVIK_ACTION_OPERATIONS(RemoveSupportingDocument);

}  // namespace tovik_commands::meta::remove_supporting_document
