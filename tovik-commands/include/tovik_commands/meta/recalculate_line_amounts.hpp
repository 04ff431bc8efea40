#pragma once

// The argument record of `recalculate_line_amounts` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::recalculate_line_amounts {

struct RecalculateLineAmounts {
    static constexpr std::string_view NAME = "RecalculateLineAmounts";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    static constexpr std::string_view TOOL = "recalculate_line_amounts";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const RecalculateLineAmounts& record, Run& run);
std::string headline(const RecalculateLineAmounts& record);
std::vector<action::Argument> arguments(const RecalculateLineAmounts& record);

}  // namespace tovik_commands::meta::recalculate_line_amounts
