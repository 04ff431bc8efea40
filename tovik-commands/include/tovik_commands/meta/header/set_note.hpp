#pragma once

// The argument record of `set_note` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/entries.hpp>

namespace tovik_commands::meta::set_note {

struct SetNote {
    std::size_t at = 0;
    TOVIK_NOTE_FIELDS;

    static constexpr std::string_view NAME = "SetNote";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-1"});
        entries::visit_note(
            self, v,
            "Left out, the code stays; an empty text takes it out. UBL has no\nsuch code.");
    }
    TOVIK_ACTION_RECORD("set_note", Document, 2);
};

TOVIK_ACTION_OPERATIONS(SetNote);

}  // namespace tovik_commands::meta::set_note
