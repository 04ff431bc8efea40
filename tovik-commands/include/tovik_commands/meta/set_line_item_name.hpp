#pragma once

// The argument record of `set_line_item_name` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::set_line_item_name {

struct SetLineItemName {
    line::LineRef line;
    std::string name;

    static constexpr std::string_view NAME = "SetLineItemName";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("name", self.name, action::FieldInfo{.term = "BT-153"});
    }
    static constexpr std::string_view TOOL = "set_line_item_name";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetLineItemName& record, Run& run);
std::string headline(const SetLineItemName& record);
std::vector<action::Argument> arguments(const SetLineItemName& record);

}  // namespace tovik_commands::meta::set_line_item_name
