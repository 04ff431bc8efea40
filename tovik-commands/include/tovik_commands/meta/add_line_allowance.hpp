#pragma once

// The argument record of `add_line_allowance` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::add_line_allowance {

struct AddLineAllowance {
    line::LineRef line;
    std::string amount;
    std::optional<std::string> base_amount;
    std::optional<std::string> percentage;
    std::optional<std::string> reason;
    std::optional<std::string> reason_code;

    static constexpr std::string_view NAME = "AddLineAllowance";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("amount", self.amount, action::FieldInfo{.term = "BT-136"});
        v("base_amount", self.base_amount,
          action::FieldInfo{.description =
                                "What the percentage is taken of. Needed as soon as a percentage "
                                "is\ngiven, and the two have to come to the amount.",
                            .term = "BT-137"});
        v("percentage", self.percentage, action::FieldInfo{.term = "BT-138"});
        v("reason", self.reason,
          action::FieldInfo{
              .description = "BR-42: an allowance carries this or the reason code, or both.",
              .term = "BT-139"});
        v("reason_code", self.reason_code, action::FieldInfo{.term = "BT-140"});
    }
    TOVIK_ACTION_RECORD("add_line_allowance", Lines, 1);
};

TOVIK_ACTION_OPERATIONS(AddLineAllowance);

}  // namespace tovik_commands::meta::add_line_allowance
