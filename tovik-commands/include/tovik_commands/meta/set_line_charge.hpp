#pragma once

// The argument record of `set_line_charge` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::set_line_charge {

struct SetLineCharge {
    line::LineRef line;
    std::size_t at = 0;
    std::string amount;
    std::optional<std::string> base_amount;
    std::optional<std::string> percentage;
    std::optional<std::string> reason;
    std::optional<std::string> reason_code;

    static constexpr std::string_view NAME = "SetLineCharge";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("at", self.at, action::FieldInfo{.index_of = "BG-28"});
        v("amount", self.amount, action::FieldInfo{.term = "BT-141"});
        v("base_amount", self.base_amount,
          action::FieldInfo{
              .description = "What the percentage is taken from. Needed as soon as one is given.",
              .term = "BT-142"});
        v("percentage", self.percentage, action::FieldInfo{.term = "BT-143"});
        v("reason", self.reason,
          action::FieldInfo{
              .description = "BR-CO-24: a charge carries this reason or the reason code, or both.",
              .term = "BT-144"});
        v("reason_code", self.reason_code, action::FieldInfo{.term = "BT-145"});
    }
    TOVIK_ACTION_RECORD("set_line_charge", Lines, 2);
};

// Why the action refuses: the line has no charge at that position.

TOVIK_ACTION_OPERATIONS(SetLineCharge);

}  // namespace tovik_commands::meta::set_line_charge
