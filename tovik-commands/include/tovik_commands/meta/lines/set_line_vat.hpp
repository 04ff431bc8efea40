#pragma once

// The argument record of `set_line_vat` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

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
    TOVIK_ACTION_RECORD("set_line_vat", Lines, 0);
};

TOVIK_ACTION_OPERATIONS(SetLineVat);

}  // namespace tovik_commands::meta::set_line_vat
