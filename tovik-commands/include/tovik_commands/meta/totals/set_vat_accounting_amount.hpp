#pragma once

// The argument record of `set_vat_accounting_amount` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_vat_accounting_amount {

struct SetVatAccountingAmount {
    std::string vat_amount_accounting_currency;

    static constexpr std::string_view NAME = "SetVatAccountingAmount";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("vat_amount_accounting_currency", self.vat_amount_accounting_currency,
          action::FieldInfo{.term = "BT-111"});
    }
    TOVIK_ACTION_RECORD("set_vat_accounting_amount", Totals, 3);
};

TOVIK_ACTION_OPERATIONS(SetVatAccountingAmount);

}  // namespace tovik_commands::meta::set_vat_accounting_amount
