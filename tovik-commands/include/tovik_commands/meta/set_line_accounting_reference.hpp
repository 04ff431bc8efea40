#pragma once

// The argument record of `set_line_accounting_reference` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::set_line_accounting_reference {

struct SetLineAccountingReference {
    line::LineRef line;
    std::optional<std::string> buyer_accounting_reference;

    static constexpr std::string_view NAME = "SetLineAccountingReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("buyer_accounting_reference", self.buyer_accounting_reference,
          action::FieldInfo{
              .description = "Left out, the accounting reference stays; an empty text removes it.",
              .term = "BT-133"});
    }
    static constexpr std::string_view TOOL = "set_line_accounting_reference";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 3;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetLineAccountingReference& record, Run& run);
std::string headline(const SetLineAccountingReference& record);
std::vector<action::Argument> arguments(const SetLineAccountingReference& record);

}  // namespace tovik_commands::meta::set_line_accounting_reference
