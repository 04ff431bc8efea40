#pragma once

// The argument record of `set_due_date` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_due_date {

struct SetDueDate {
    std::string due_date;

    static constexpr std::string_view NAME = "SetDueDate";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("due_date", self.due_date,
          action::FieldInfo{.description = "An empty text removes the due date.", .term = "BT-9"});
    }
    TOVIK_ACTION_RECORD("set_due_date", Document, 0);
};

TOVIK_ACTION_OPERATIONS(SetDueDate);

}  // namespace tovik_commands::meta::set_due_date
