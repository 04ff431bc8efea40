// `set_credit_transfer`: change a bank account.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/payment/set_credit_transfer.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/entries.hpp"
#include "actions/shared/header_util.hpp"
#include "actions/shared/positions.hpp"

namespace tovik_commands::meta::set_credit_transfer {

namespace hu = header_util;
using action::Argument;

std::string_view SetCreditTransfer::label() { return "Change a bank account"; }
std::string_view SetCreditTransfer::doc() {
    return " Changes one of the accounts for the transfer.\n";
}
std::span<const std::string_view> SetCreditTransfer::aliases() {
    static constexpr std::string_view ALIASES[] = {"change bank account", "change IBAN",
                                                   "change account"};
    return ALIASES;
}
std::span<const std::string_view> SetCreditTransfer::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetCreditTransfer& r, Run& run) {
    const auto key = TOVIK_TRY(positions::existing(run, positions::CREDIT_TRANSFERS, r.at));
    const auto account = hu::trimmed(r.account_identifier);
    if (account.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-84"}});
    TOVIK_TRY_VOID(run.set(key + "/BT-84", account, Subject::given("BT-84")));
    if (r.account_name) TOVIK_TRY_VOID(hu::put(run, key + "/BT-85", *r.account_name, "BT-85"));
    if (r.service_provider_identifier)
        TOVIK_TRY_VOID(hu::put(run, key + "/BT-86", *r.service_provider_identifier, "BT-86"));
    return {};
}
std::string headline(const SetCreditTransfer& r) {
    return fmt::format("Change bank account {}", text::ordinal(r.at));
}

std::vector<Argument> arguments(const SetCreditTransfer& r) {
    return entries::credit_transfer_chips(r);
}

}  // namespace tovik_commands::meta::set_credit_transfer
