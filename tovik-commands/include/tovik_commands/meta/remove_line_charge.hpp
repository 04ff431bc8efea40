#pragma once

// The argument record of `remove_line_charge` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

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
    static constexpr std::string_view TOOL = "remove_line_charge";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 3;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

// Why the action refuses: the line has no charge at that position.

std::expected<void, MetaError> apply(const RemoveLineCharge& record, Run& run);
std::string headline(const RemoveLineCharge& record);
std::vector<action::Argument> arguments(const RemoveLineCharge& record);

}  // namespace tovik_commands::meta::remove_line_charge
