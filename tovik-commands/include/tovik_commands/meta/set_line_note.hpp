#pragma once

// The argument record of `set_line_note` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::set_line_note {

struct SetLineNote {
    line::LineRef line;
    std::string note;

    static constexpr std::string_view NAME = "SetLineNote";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("note", self.note,
          action::FieldInfo{.description = "An empty text removes the note.", .term = "BT-127"});
    }
    static constexpr std::string_view TOOL = "set_line_note";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetLineNote& record, Run& run);
std::string headline(const SetLineNote& record);
std::vector<action::Argument> arguments(const SetLineNote& record);

}  // namespace tovik_commands::meta::set_line_note
