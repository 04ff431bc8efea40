#pragma once

// The argument record of `set_document_charge` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_document_charge {

struct SetDocumentCharge {
    std::size_t at = 0;
    std::string amount;
    std::optional<std::string> base_amount;
    std::optional<std::string> percentage;
    std::string vat_category;
    std::optional<std::string> vat_rate;
    std::optional<std::string> reason;
    std::optional<std::string> reason_code;

    static constexpr std::string_view NAME = "SetDocumentCharge";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-21"});
        v("amount", self.amount, action::FieldInfo{.term = "BT-99"});
        v("base_amount", self.base_amount,
          action::FieldInfo{.description =
                                "An empty text removes the base amount; a field that is not "
                                "named\nstays as it is.",
                            .term = "BT-100"});
        v("percentage", self.percentage, action::FieldInfo{.term = "BT-101"});
        v("vat_category", self.vat_category, action::FieldInfo{.term = "BT-102"});
        v("vat_rate", self.vat_rate, action::FieldInfo{.term = "BT-103"});
        v("reason", self.reason,
          action::FieldInfo{
              .description = "BR-38: the charge carries this or the reason code, or both.",
              .term = "BT-104"});
        v("reason_code", self.reason_code, action::FieldInfo{.term = "BT-105"});
    }
    static constexpr std::string_view TOOL = "set_document_charge";
    static constexpr action::Family FAMILY = action::Family::AllowancesCharges;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetDocumentCharge& record, Run& run);
std::string headline(const SetDocumentCharge& record);
std::vector<action::Argument> arguments(const SetDocumentCharge& record);

}  // namespace tovik_commands::meta::set_document_charge
