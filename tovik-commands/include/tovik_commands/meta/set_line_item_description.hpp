#pragma once

// The argument record of `set_line_item_description` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::set_line_item_description {

struct SetLineItemDescription {
    line::LineRef line;
    std::string description;

    static constexpr std::string_view NAME = "SetLineItemDescription";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("description", self.description,
          action::FieldInfo{.description = "An empty text removes the description.",
                            .term = "BT-154"});
    }
    static constexpr std::string_view TOOL = "set_line_item_description";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetLineItemDescription& record, Run& run);
std::string headline(const SetLineItemDescription& record);
std::vector<action::Argument> arguments(const SetLineItemDescription& record);

}  // namespace tovik_commands::meta::set_line_item_description
