// `remove_payee`: remove the payee.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/remove_payee.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::remove_payee {

namespace hu = header_util;
using action::Argument;

std::string_view RemovePayee::label() { return "Remove the payee"; }
std::string_view RemovePayee::doc() {
    return " Removes the payee, so the money goes to the seller again.\n";
}
std::span<const std::string_view> RemovePayee::aliases() {
    static constexpr std::string_view ALIASES[] = {"remove payee", "delete a differing recipient"};
    return ALIASES;
}
std::span<const std::string_view> RemovePayee::fixes() { return {}; }
std::expected<void, MetaError> apply(const RemovePayee&, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    if (!read.invoice.payee) return {};
    return hu::delete_instance(run, "/BG-10");
}
std::string headline(const RemovePayee&) { return "Remove the payee"; }
std::vector<Argument> arguments(const RemovePayee&) { return {}; }

}  // namespace tovik_commands::meta::remove_payee
