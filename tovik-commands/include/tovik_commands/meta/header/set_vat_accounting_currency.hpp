#pragma once

// The argument record of `set_vat_accounting_currency` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_vat_accounting_currency {

struct SetVatAccountingCurrency {
    std::string vat_accounting_currency;

    static constexpr std::string_view NAME = "SetVatAccountingCurrency";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("vat_accounting_currency", self.vat_accounting_currency,
          action::FieldInfo{
              .description =
                  "An empty text removes the accounting currency and the tax amount in\nit.",
              .term = "BT-6"});
    }
    TOVIK_ACTION_RECORD("set_vat_accounting_currency", Document, 3);
};

TOVIK_ACTION_OPERATIONS(SetVatAccountingCurrency);

}  // namespace tovik_commands::meta::set_vat_accounting_currency
