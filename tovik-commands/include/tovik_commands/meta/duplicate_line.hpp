#pragma once

// The argument record of `duplicate_line` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::duplicate_line {

struct DuplicateLine {
    line::LineRef line;
    std::string identifier;

    static constexpr std::string_view NAME = "DuplicateLine";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("identifier", self.identifier,
          action::FieldInfo{.description = "The number the copy stands under.", .term = "BT-126"});
    }
    static constexpr std::string_view TOOL = "duplicate_line";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const DuplicateLine& record, Run& run);
std::string headline(const DuplicateLine& record);
std::vector<action::Argument> arguments(const DuplicateLine& record);

}  // namespace tovik_commands::meta::duplicate_line
