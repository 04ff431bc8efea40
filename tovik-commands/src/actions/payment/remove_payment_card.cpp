// `remove_payment_card`: remove the card details.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/payment/remove_payment_card.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::remove_payment_card {

namespace hu = header_util;
using action::Argument;

std::string_view RemovePaymentCard::label() { return "Remove the card details"; }
std::string_view RemovePaymentCard::doc() { return " Removes the payment card details.\n"; }
std::span<const std::string_view> RemovePaymentCard::aliases() {
    static constexpr std::string_view ALIASES[] = {"remove credit card", "delete card payment"};
    return ALIASES;
}
std::span<const std::string_view> RemovePaymentCard::fixes() { return {}; }
std::expected<void, MetaError> apply(const RemovePaymentCard&, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    const auto& payment = read.invoice.payment_instructions;
    if (!payment || !payment->payment_card) return {};
    return hu::delete_instance(run, "/BG-16/BG-18");
}
std::string headline(const RemovePaymentCard&) { return "Remove the card details"; }
std::vector<Argument> arguments(const RemovePaymentCard&) { return {}; }

}  // namespace tovik_commands::meta::remove_payment_card
