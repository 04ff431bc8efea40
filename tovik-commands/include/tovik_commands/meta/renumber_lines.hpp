#pragma once

// The argument record of `renumber_lines` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::renumber_lines {

struct RenumberLines {
    static constexpr std::string_view NAME = "RenumberLines";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    static constexpr std::string_view TOOL = "renumber_lines";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const RenumberLines& record, Run& run);
std::string headline(const RenumberLines& record);
std::vector<action::Argument> arguments(const RenumberLines& record);

}  // namespace tovik_commands::meta::renumber_lines
