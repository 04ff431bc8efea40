#pragma once

// The argument record of `set_invoice_number` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_invoice_number {

struct SetInvoiceNumber {
    std::string number;

    static constexpr std::string_view NAME = "SetInvoiceNumber";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("number", self.number,
          action::FieldInfo{
              .description = "", .term = "BT-1", .index_of = "", .group = "", .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_invoice_number";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetInvoiceNumber& record, Run& run);
std::string headline(const SetInvoiceNumber& record);
std::vector<action::Argument> arguments(const SetInvoiceNumber& record);

}  // namespace tovik_commands::meta::set_invoice_number
