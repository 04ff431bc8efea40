#pragma once

// The argument record of `remove_note` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::remove_note {

struct RemoveNote {
    std::size_t at = 0;

    static constexpr std::string_view NAME = "RemoveNote";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-1"});
    }
    TOVIK_ACTION_RECORD("remove_note", Document, 2);
};

TOVIK_ACTION_OPERATIONS(RemoveNote);

}  // namespace tovik_commands::meta::remove_note
