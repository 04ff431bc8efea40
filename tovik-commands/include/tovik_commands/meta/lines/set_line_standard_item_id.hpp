#pragma once

// The argument record of `set_line_standard_item_id` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_standard_item_id {

struct SetLineStandardItemId {
    line::LineRef line;
    std::optional<std::string> standard_identifier;
    std::optional<std::string> standard_identifier_scheme;

    static constexpr std::string_view NAME = "SetLineStandardItemId";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("standard_identifier", self.standard_identifier,
          action::FieldInfo{.description = "Left out, the identifier stays; an empty text removes "
                                           "it together\nwith its scheme.",
                            .term = "BT-157"});
        v("standard_identifier_scheme", self.standard_identifier_scheme,
          action::FieldInfo{.term = "BT-157-1"});
    }
    TOVIK_ACTION_RECORD("set_line_standard_item_id", Lines, 2);
};

TOVIK_ACTION_OPERATIONS(SetLineStandardItemId);

}  // namespace tovik_commands::meta::set_line_standard_item_id
