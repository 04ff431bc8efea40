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
    static constexpr std::string_view TOOL = "set_line_charge";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

// Why the action refuses: the line has no charge at that position.

std::expected<void, MetaError> apply(const SetLineCharge& record, Run& run);
std::string headline(const SetLineCharge& record);
std::vector<action::Argument> arguments(const SetLineCharge& record);

}  // namespace tovik_commands::meta::set_line_charge
