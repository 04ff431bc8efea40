#pragma once

// The argument record of `set_paid_amount` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_paid_amount {

struct SetPaidAmount {
    std::string paid_amount;

    static constexpr std::string_view NAME = "SetPaidAmount";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("paid_amount", self.paid_amount,
          action::FieldInfo{.description = "An empty text removes the prepayment.",
                            .term = "BT-113"});
    }
    static constexpr std::string_view TOOL = "set_paid_amount";
    static constexpr action::Family FAMILY = action::Family::Totals;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetPaidAmount& record, Run& run);
std::string headline(const SetPaidAmount& record);
std::vector<action::Argument> arguments(const SetPaidAmount& record);

}  // namespace tovik_commands::meta::set_paid_amount
