#pragma once

// The argument record of `move_line` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::move_line {

struct MoveLine {
    line::LineRef line;
    std::optional<line::LineRef> before;

    static constexpr std::string_view NAME = "MoveLine";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("before", self.before,
          action::FieldInfo{.description =
                                "Which line it moves in front of. Nothing means to the end."});
    }
    static constexpr std::string_view TOOL = "move_line";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const MoveLine& record, Run& run);
std::string headline(const MoveLine& record);
std::vector<action::Argument> arguments(const MoveLine& record);

}  // namespace tovik_commands::meta::move_line
