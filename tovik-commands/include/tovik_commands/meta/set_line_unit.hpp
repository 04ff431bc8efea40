#pragma once

// The argument record of `set_line_unit` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::set_line_unit {

struct SetLineUnit {
    line::LineRef line;
    std::string quantity_unit;

    static constexpr std::string_view NAME = "SetLineUnit";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("quantity_unit", self.quantity_unit, action::FieldInfo{.term = "BT-130"});
    }
    static constexpr std::string_view TOOL = "set_line_unit";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetLineUnit& record, Run& run);
std::string headline(const SetLineUnit& record);
std::vector<action::Argument> arguments(const SetLineUnit& record);

}  // namespace tovik_commands::meta::set_line_unit
