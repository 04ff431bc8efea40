#pragma once

// The argument record of `set_line_order_reference` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::set_line_order_reference {

struct SetLineOrderReference {
    line::LineRef line;
    std::string order_line_reference;

    static constexpr std::string_view NAME = "SetLineOrderReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("order_line_reference", self.order_line_reference,
          action::FieldInfo{.description = "An empty text removes the reference.",
                            .term = "BT-132"});
    }
    static constexpr std::string_view TOOL = "set_line_order_reference";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetLineOrderReference& record, Run& run);
std::string headline(const SetLineOrderReference& record);
std::vector<action::Argument> arguments(const SetLineOrderReference& record);

}  // namespace tovik_commands::meta::set_line_order_reference
