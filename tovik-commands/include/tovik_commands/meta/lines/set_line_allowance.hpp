#pragma once

// The argument record of `set_line_allowance` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/allowance_charge.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_allowance {

struct SetLineAllowance {
    line::LineRef line;
    std::size_t at = 0;
    TOVIK_LINE_ENTRY_FIELDS;

    static constexpr std::string_view NAME = "SetLineAllowance";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("at", self.at, action::FieldInfo{.index_of = "BG-27"});
        allowance_charge::visit_fields(
            self, v, allowance_charge::LINE_ALLOWANCE_FIELDS,
            {.base_amount = "What the percentage is taken from. Needed as soon as one is given.",
             .reason = "BR-42: an allowance carries this reason or the reason code, or both."});
    }
    TOVIK_ACTION_RECORD("set_line_allowance", Lines, 2);
};

TOVIK_ACTION_OPERATIONS(SetLineAllowance);

}  // namespace tovik_commands::meta::set_line_allowance
