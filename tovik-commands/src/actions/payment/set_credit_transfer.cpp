// `set_credit_transfer`: change a bank account.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_credit_transfer.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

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
std::string Refused::message() const {
    return fmt::format("there is no bank account {}, the invoice names {}", text::ordinal(at),
                       accounts);
}
std::expected<void, MetaError> apply(const SetCreditTransfer& r, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    const auto& payment = read.invoice.payment_instructions;
    const std::size_t count = payment ? payment->credit_transfers.size() : 0;
    if (r.at >= count)
        return std::unexpected(
            MetaError::refused(Refused{Refused::Kind::NoSuchAccount, r.at, count}));
    const auto account = hu::trimmed(r.account_identifier);
    if (account.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-84"}});
    const auto key = fmt::format("/BG-16/BG-17[{}]", r.at);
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
    std::vector<Argument> out{Argument::plain(hu::trimmed(r.account_identifier))};
    if (hu::counts(r.account_name)) out.push_back(Argument::plain(hu::trimmed(*r.account_name)));
    if (hu::counts(r.service_provider_identifier))
        out.push_back(Argument::plain(hu::trimmed(*r.service_provider_identifier)));
    return out;
}

}  // namespace tovik_commands::meta::set_credit_transfer
