#pragma once

// The argument record of `set_line_accounting_reference` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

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
    TOVIK_ACTION_RECORD("set_line_accounting_reference", Lines, 3);
};

TOVIK_ACTION_OPERATIONS(SetLineAccountingReference);

}  // namespace tovik_commands::meta::set_line_accounting_reference
