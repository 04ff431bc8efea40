// `remove_credit_transfer`: remove a bank account.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_credit_transfer.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::remove_credit_transfer {

namespace hu = header_util;
using action::Argument;

std::string_view RemoveCreditTransfer::label() { return "Remove a bank account"; }
std::string_view RemoveCreditTransfer::doc() {
    return " Removes one of the accounts for the transfer.\n";
}
std::span<const std::string_view> RemoveCreditTransfer::aliases() {
    static constexpr std::string_view ALIASES[] = {"remove bank account", "delete IBAN",
                                                   "remove account"};
    return ALIASES;
}
std::span<const std::string_view> RemoveCreditTransfer::fixes() { return {}; }
std::string Refused::message() const {
    return fmt::format("there is no bank account {}, the invoice names {}", text::ordinal(at),
                       accounts);
}
std::expected<void, MetaError> apply(const RemoveCreditTransfer& r, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    const auto& payment = read.invoice.payment_instructions;
    const std::size_t count = payment ? payment->credit_transfers.size() : 0;
    if (r.at >= count)
        return std::unexpected(
            MetaError::refused(Refused{Refused::Kind::NoSuchAccount, r.at, count}));
    return hu::delete_instance(run, fmt::format("/BG-16/BG-17[{}]", r.at));
}
std::string headline(const RemoveCreditTransfer& r) {
    return fmt::format("Remove bank account {}", text::ordinal(r.at));
}
std::vector<Argument> arguments(const RemoveCreditTransfer&) { return {}; }

}  // namespace tovik_commands::meta::remove_credit_transfer
