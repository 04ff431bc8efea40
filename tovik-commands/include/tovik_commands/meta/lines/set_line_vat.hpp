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
    std::optional<std::string> exemption_reason;
    std::optional<std::string> exemption_reason_code;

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
        v("exemption_reason", self.exemption_reason,
          action::FieldInfo{
              .description = "Why the line's category is exempt, written on the breakdown that "
                             "takes it.\nA breakdown of category E, AE, K, G or O opened for the "
                             "line needs this\nor the code. Left out, the breakdown's reason "
                             "stays as it is.",
              .term = "BT-120"});
        v("exemption_reason_code", self.exemption_reason_code,
          action::FieldInfo{.description = "The VATEX code for it. Left out, the code stays as "
                                           "it is; an empty\ntext removes it.",
                            .term = "BT-121"});
    }
    TOVIK_ACTION_RECORD("set_line_vat", Lines, 0);
};

TOVIK_ACTION_OPERATIONS(SetLineVat);

}  // namespace tovik_commands::meta::set_line_vat
