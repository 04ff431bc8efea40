#pragma once

// The argument record of `add_note` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::add_note {

struct AddNote {
    std::optional<std::string> subject_code;
    std::string note;

    static constexpr std::string_view NAME = "AddNote";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("subject_code", self.subject_code,
          action::FieldInfo{
              .description = "Without a code the note stands on its own. UBL has no such code.",
              .term = "BT-21"});
        v("note", self.note, action::FieldInfo{.term = "BT-22"});
    }
    TOVIK_ACTION_RECORD("add_note", Document, 1);
};

TOVIK_ACTION_OPERATIONS(AddNote);

}  // namespace tovik_commands::meta::add_note
