#pragma once

// The argument record of `remove_payment_card` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::remove_payment_card {

struct RemovePaymentCard {
    static constexpr std::string_view NAME = "RemovePaymentCard";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    static constexpr std::string_view TOOL = "remove_payment_card";
    static constexpr action::Family FAMILY = action::Family::Payment;
    static constexpr std::uint8_t PRIORITY = 3;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const RemovePaymentCard& record, Run& run);
std::string headline(const RemovePaymentCard& record);
std::vector<action::Argument> arguments(const RemovePaymentCard& record);

}  // namespace tovik_commands::meta::remove_payment_card
