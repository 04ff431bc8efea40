#pragma once

// The argument record of `set_line_period` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::set_line_period {

struct SetLinePeriod {
    line::LineRef line;
    std::string start_date;
    std::string end_date;

    static constexpr std::string_view NAME = "SetLinePeriod";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("start_date", self.start_date,
          action::FieldInfo{.description = "An empty text takes the start out.", .term = "BT-134"});
        v("end_date", self.end_date,
          action::FieldInfo{.description = "An empty text takes the end out.", .term = "BT-135"});
    }
    static constexpr std::string_view TOOL = "set_line_period";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetLinePeriod& record, Run& run);
std::string headline(const SetLinePeriod& record);
std::vector<action::Argument> arguments(const SetLinePeriod& record);

}  // namespace tovik_commands::meta::set_line_period
