#pragma once

// The argument record of `remove_line_charge` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::remove_line_charge {

struct RemoveLineCharge {
    line::LineRef line;
    std::size_t at = 0;

    static constexpr std::string_view NAME = "RemoveLineCharge";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("at", self.at, action::FieldInfo{.index_of = "BG-28"});
    }
    TOVIK_ACTION_RECORD("remove_line_charge", Lines, 3);
};

TOVIK_ACTION_OPERATIONS(RemoveLineCharge);

}  // namespace tovik_commands::meta::remove_line_charge
