#pragma once

// The argument record of `set_vat_accounting_currency` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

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
              .term = "BT-6",
              .index_of = "",
              .group = "",
              .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_vat_accounting_currency";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 3;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetVatAccountingCurrency& record, Run& run);
std::string headline(const SetVatAccountingCurrency& record);
std::vector<action::Argument> arguments(const SetVatAccountingCurrency& record);

}  // namespace tovik_commands::meta::set_vat_accounting_currency
