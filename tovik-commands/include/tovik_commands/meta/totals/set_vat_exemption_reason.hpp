#pragma once

// The argument record of `set_vat_exemption_reason` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_vat_exemption_reason {

struct SetVatExemptionReason {
    std::string category;
    std::optional<std::string> rate;
    std::optional<std::string> exemption_reason;
    std::optional<std::string> exemption_reason_code;

    static constexpr std::string_view NAME = "SetVatExemptionReason";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("category", self.category,
          action::FieldInfo{.description = "Which breakdown: the one that taxes this category.",
                            .term = "BT-118"});
        v("rate", self.rate,
          action::FieldInfo{
              .description = "And at this rate, for the categories that keep one breakdown per "
                             "rate\n— standard rated, IGIC and IPSI. The others take everything of "
                             "their\ncategory and need none.",
              .term = "BT-119"});
        v("exemption_reason", self.exemption_reason,
          action::FieldInfo{
              .description = "Left out, the reason stays as it is; an empty text removes it.",
              .term = "BT-120"});
        v("exemption_reason_code", self.exemption_reason_code, action::FieldInfo{.term = "BT-121"});
    }
    TOVIK_ACTION_RECORD("set_vat_exemption_reason", Totals, 1);
};

TOVIK_ACTION_OPERATIONS(SetVatExemptionReason);

}  // namespace tovik_commands::meta::set_vat_exemption_reason
