#pragma once

// The argument record of `add_line_allowance` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/allowance_charge.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::add_line_allowance {

struct AddLineAllowance {
    line::LineRef line;
    TOVIK_LINE_ENTRY_FIELDS;

    static constexpr std::string_view NAME = "AddLineAllowance";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        allowance_charge::visit_fields(
            self, v, allowance_charge::LINE_ALLOWANCE_FIELDS,
            {.base_amount = "What the percentage is taken of. Needed as soon as a percentage "
                            "is\ngiven, and the two have to come to the amount.",
             .reason = "BR-42: an allowance carries this or the reason code, or both."});
    }
    TOVIK_ACTION_RECORD("add_line_allowance", Lines, 1);
};

TOVIK_ACTION_OPERATIONS(AddLineAllowance);

}  // namespace tovik_commands::meta::add_line_allowance
