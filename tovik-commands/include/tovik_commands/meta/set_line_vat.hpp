#pragma once

// The argument record of `set_line_vat` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::set_line_vat {

struct SetLineVat {
    line::LineRef line;
    std::string category_code;
    std::optional<std::string> rate;

    static constexpr std::string_view NAME = "SetLineVat";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("category_code", self.category_code, action::FieldInfo{.term = "BT-151"});
        v("rate", self.rate,
          action::FieldInfo{
              .description = "Absent for the categories that carry no rate — which is a "
                             "statement\nabout this category and not a field left unmentioned, so "
                             "it clears\nBT-152 rather than leaving it.",
              .term = "BT-152"});
    }
    static constexpr std::string_view TOOL = "set_line_vat";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetLineVat& record, Run& run);
std::string headline(const SetLineVat& record);
std::vector<action::Argument> arguments(const SetLineVat& record);

}  // namespace tovik_commands::meta::set_line_vat
