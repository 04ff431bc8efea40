#pragma once

// The argument record of `add_note` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/entries.hpp>

namespace tovik_commands::meta::add_note {

struct AddNote {
    TOVIK_NOTE_FIELDS;

    static constexpr std::string_view NAME = "AddNote";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        entries::visit_note(self, v,
                            "Without a code the note stands on its own. UBL has no such code.");
    }
    TOVIK_ACTION_RECORD("add_note", Document, 1);
};

TOVIK_ACTION_OPERATIONS(AddNote);

}  // namespace tovik_commands::meta::add_note
