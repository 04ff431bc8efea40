#pragma once

// The argument record of `add_line_attribute` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::add_line_attribute {

struct AddLineAttribute {
    line::LineRef line;
    std::string name;
    std::string value;

    static constexpr std::string_view NAME = "AddLineAttribute";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("name", self.name, action::FieldInfo{.term = "BT-160"});
        v("value", self.value, action::FieldInfo{.term = "BT-161"});
    }
    static constexpr std::string_view TOOL = "add_line_attribute";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const AddLineAttribute& record, Run& run);
std::string headline(const AddLineAttribute& record);
std::vector<action::Argument> arguments(const AddLineAttribute& record);

}  // namespace tovik_commands::meta::add_line_attribute
