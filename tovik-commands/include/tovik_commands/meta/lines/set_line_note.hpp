#pragma once

// The argument record of `set_line_note` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_note {

struct SetLineNote {
    line::LineRef line;
    std::string note;

    static constexpr std::string_view NAME = "SetLineNote";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("note", self.note,
          action::FieldInfo{.description = "An empty text removes the note.", .term = "BT-127"});
    }
    TOVIK_ACTION_RECORD("set_line_note", Lines, 1);
};

TOVIK_ACTION_OPERATIONS(SetLineNote);

}  // namespace tovik_commands::meta::set_line_note
