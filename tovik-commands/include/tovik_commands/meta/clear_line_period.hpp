#pragma once

// The argument record of `clear_line_period` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::clear_line_period {

struct ClearLinePeriod {
    line::LineRef line;

    static constexpr std::string_view NAME = "ClearLinePeriod";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
    }
    static constexpr std::string_view TOOL = "clear_line_period";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 3;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const ClearLinePeriod& record, Run& run);
std::string headline(const ClearLinePeriod& record);
std::vector<action::Argument> arguments(const ClearLinePeriod& record);

}  // namespace tovik_commands::meta::clear_line_period
