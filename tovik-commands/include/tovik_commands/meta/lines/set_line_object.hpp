#pragma once

// The argument record of `set_line_object` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_object {

struct SetLineObject {
    line::LineRef line;
    std::optional<std::string> object_identifier;
    std::optional<std::string> object_identifier_scheme;

    static constexpr std::string_view NAME = "SetLineObject";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("object_identifier", self.object_identifier,
          action::FieldInfo{.description = "Left out, the object identifier stays; an empty text "
                                           "removes it\ntogether with its scheme.",
                            .term = "BT-128"});
        v("object_identifier_scheme", self.object_identifier_scheme,
          action::FieldInfo{.term = "BT-128-1"});
    }
    TOVIK_ACTION_RECORD("set_line_object", Lines, 3);
};

TOVIK_ACTION_OPERATIONS(SetLineObject);

}  // namespace tovik_commands::meta::set_line_object
