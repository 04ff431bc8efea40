#pragma once

// The argument record of `set_vat_accounting_amount` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_vat_accounting_amount {

struct SetVatAccountingAmount {
    std::string vat_amount_accounting_currency;

    static constexpr std::string_view NAME = "SetVatAccountingAmount";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("vat_amount_accounting_currency", self.vat_amount_accounting_currency,
          action::FieldInfo{.term = "BT-111"});
    }
    static constexpr std::string_view TOOL = "set_vat_accounting_amount";
    static constexpr action::Family FAMILY = action::Family::Totals;
    static constexpr std::uint8_t PRIORITY = 3;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetVatAccountingAmount& record, Run& run);
std::string headline(const SetVatAccountingAmount& record);
std::vector<action::Argument> arguments(const SetVatAccountingAmount& record);

}  // namespace tovik_commands::meta::set_vat_accounting_amount
