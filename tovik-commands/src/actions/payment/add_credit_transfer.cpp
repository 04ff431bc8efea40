// `add_credit_transfer`: add a bank account for the transfer.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/payment/add_credit_transfer.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/entries.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::add_credit_transfer {

namespace hu = header_util;
using action::Argument;

std::string_view AddCreditTransfer::label() { return "Add a bank account for the transfer"; }
std::string_view AddCreditTransfer::doc() { return " Adds an account for the transfer.\n"; }
std::span<const std::string_view> AddCreditTransfer::aliases() {
    static constexpr std::string_view ALIASES[] = {"add bank account", "enter IBAN", "add account",
                                                   "add account details"};
    return ALIASES;
}
std::span<const std::string_view> AddCreditTransfer::fixes() { return {}; }
std::string Refused::message() const {
    if (kind == Kind::NoPaymentMeans)
        return "the invoice does not say how it is to be paid — set the payment means first";
    return "a second bank account would get a payment instruction of its own, and its payment "
           "means cannot be "
           "written here";
}
std::expected<void, MetaError> apply(const AddCreditTransfer& r, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    const auto account = hu::trimmed(r.account_identifier);
    if (account.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-84"}});
    const auto& payment = read.invoice.payment_instructions;
    if (!payment || hu::value_text(payment->type_code).empty())
        return std::unexpected(MetaError::refused(Refused{Refused::Kind::NoPaymentMeans}));
    if (!payment->credit_transfers.empty())
        return std::unexpected(MetaError::refused(Refused{Refused::Kind::SecondAccount}));
    const auto key = TOVIK_TRY(run.create("/BG-16/BG-17"));
    TOVIK_TRY_VOID(run.set(key + "/BT-84", account, Subject::given("BT-84")));
    TOVIK_TRY_VOID(hu::put(run, key + "/BT-85", r.account_name.value_or(std::string()), "BT-85"));
    return hu::put(run, key + "/BT-86", r.service_provider_identifier.value_or(std::string()),
                   "BT-86");
}
std::string headline(const AddCreditTransfer&) { return "Add a bank account"; }

std::vector<Argument> arguments(const AddCreditTransfer& r) {
    return entries::credit_transfer_chips(r);
}

}  // namespace tovik_commands::meta::add_credit_transfer
