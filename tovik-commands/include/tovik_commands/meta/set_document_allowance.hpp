#pragma once

// The argument record of `set_document_allowance` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_document_allowance {

struct SetDocumentAllowance {
    std::size_t at = 0;
    std::string amount;
    std::optional<std::string> base_amount;
    std::optional<std::string> percentage;
    std::string vat_category;
    std::optional<std::string> vat_rate;
    std::optional<std::string> reason;
    std::optional<std::string> reason_code;

    static constexpr std::string_view NAME = "SetDocumentAllowance";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-20"});
        v("amount", self.amount, action::FieldInfo{.term = "BT-92"});
        v("base_amount", self.base_amount,
          action::FieldInfo{.description =
                                "An empty text removes the base amount; a field that is not "
                                "named\nstays as it is.",
                            .term = "BT-93"});
        v("percentage", self.percentage, action::FieldInfo{.term = "BT-94"});
        v("vat_category", self.vat_category, action::FieldInfo{.term = "BT-95"});
        v("vat_rate", self.vat_rate, action::FieldInfo{.term = "BT-96"});
        v("reason", self.reason,
          action::FieldInfo{
              .description = "BR-33: the allowance carries this or the reason code, or both.",
              .term = "BT-97"});
        v("reason_code", self.reason_code, action::FieldInfo{.term = "BT-98"});
    }
    TOVIK_ACTION_RECORD("set_document_allowance", AllowancesCharges, 2);
};

TOVIK_ACTION_OPERATIONS(SetDocumentAllowance);

}  // namespace tovik_commands::meta::set_document_allowance
