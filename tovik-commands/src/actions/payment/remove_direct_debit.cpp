// `remove_direct_debit`: remove the direct debit details.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/payment/remove_direct_debit.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::remove_direct_debit {

namespace hu = header_util;
using action::Argument;

std::string_view RemoveDirectDebit::label() { return "Remove the direct debit details"; }
std::string_view RemoveDirectDebit::doc() { return " Removes the direct debit details.\n"; }
std::span<const std::string_view> RemoveDirectDebit::aliases() {
    static constexpr std::string_view ALIASES[] = {"remove direct debit", "delete SEPA mandate",
                                                   "remove collection"};
    return ALIASES;
}
std::span<const std::string_view> RemoveDirectDebit::fixes() { return {}; }
std::expected<void, MetaError> apply(const RemoveDirectDebit&, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    const auto& payment = read.invoice.payment_instructions;
    if (!payment) return {};
    const auto& debit = payment->direct_debit;
    if (!debit.mandate_reference && !debit.creditor_identifier && !debit.debited_account) return {};
    for (std::string_view term : {"BT-89", "BT-90", "BT-91"})
        TOVIK_TRY_VOID(
            hu::set_value(run, fmt::format("/BG-16/BG-19/{}", term), {}, Subject::structure()));
    return {};
}
std::string headline(const RemoveDirectDebit&) { return "Remove the direct debit details"; }
std::vector<Argument> arguments(const RemoveDirectDebit&) { return {}; }

}  // namespace tovik_commands::meta::remove_direct_debit
