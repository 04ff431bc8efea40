// `remove_credit_transfer`: remove a bank account.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/payment/remove_credit_transfer.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"
#include "actions/shared/positions.hpp"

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
std::expected<void, MetaError> apply(const RemoveCreditTransfer& r, Run& run) {
    return hu::delete_instance(
        run, TOVIK_TRY(positions::existing(run, positions::CREDIT_TRANSFERS, r.at)));
}
std::string headline(const RemoveCreditTransfer& r) {
    return fmt::format("Remove bank account {}", text::ordinal(r.at));
}
std::vector<Argument> arguments(const RemoveCreditTransfer&) { return {}; }

}  // namespace tovik_commands::meta::remove_credit_transfer
