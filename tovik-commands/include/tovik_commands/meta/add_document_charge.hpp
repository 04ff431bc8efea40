#pragma once

// The argument record of `add_document_charge` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::add_document_charge {

struct AddDocumentCharge {
    std::string amount;
    std::optional<std::string> base_amount;
    std::optional<std::string> percentage;
    std::string vat_category;
    std::optional<std::string> vat_rate;
    std::optional<std::string> reason;
    std::optional<std::string> reason_code;

    static constexpr std::string_view NAME = "AddDocumentCharge";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("amount", self.amount, action::FieldInfo{.term = "BT-99"});
        v("base_amount", self.base_amount, action::FieldInfo{.term = "BT-100"});
        v("percentage", self.percentage, action::FieldInfo{.term = "BT-101"});
        v("vat_category", self.vat_category, action::FieldInfo{.term = "BT-102"});
        v("vat_rate", self.vat_rate, action::FieldInfo{.term = "BT-103"});
        v("reason", self.reason,
          action::FieldInfo{
              .description = "BR-38: the charge carries this or the reason code, or both.",
              .term = "BT-104"});
        v("reason_code", self.reason_code, action::FieldInfo{.term = "BT-105"});
    }
    TOVIK_ACTION_RECORD("add_document_charge", AllowancesCharges, 1);
};

TOVIK_ACTION_OPERATIONS(AddDocumentCharge);

}  // namespace tovik_commands::meta::add_document_charge
