#pragma once

// The argument record of `remove_line` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::remove_line {

struct RemoveLine {
    line::LineRef line;

    static constexpr std::string_view NAME = "RemoveLine";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
    }
    static constexpr std::string_view TOOL = "remove_line";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const RemoveLine& record, Run& run);
std::string headline(const RemoveLine& record);
std::vector<action::Argument> arguments(const RemoveLine& record);

}  // namespace tovik_commands::meta::remove_line
