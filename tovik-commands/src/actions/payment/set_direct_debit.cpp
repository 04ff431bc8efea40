// `set_direct_debit`: set the direct debit details.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/payment/set_direct_debit.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_direct_debit {

namespace hu = header_util;
using action::Argument;

std::string_view SetDirectDebit::label() { return "Set the direct debit details"; }
std::string_view SetDirectDebit::doc() { return " Sets the direct debit details.\n"; }
std::span<const std::string_view> SetDirectDebit::aliases() {
    static constexpr std::string_view ALIASES[] = {"direct debit", "SEPA mandate",
                                                   "debit authorisation", "mandate reference"};
    return ALIASES;
}
std::span<const std::string_view> SetDirectDebit::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetDirectDebit& r, Run& run) {
    const std::pair<std::string_view, std::string> fields[] = {
        {"BT-89", hu::trimmed(r.mandate_reference)},
        {"BT-90", hu::trimmed(r.creditor_identifier)},
        {"BT-91", hu::trimmed(r.debited_account)},
    };
    for (const auto& [term, text] : fields) {
        if (text.empty()) return std::unexpected(MetaError{MetaError::Missing{term}});
    }
    for (const auto& [term, text] : fields)
        TOVIK_TRY_VOID(run.set(fmt::format("/BG-16/BG-19/{}", term), text, Subject::given(term)));
    return {};
}
std::string headline(const SetDirectDebit&) { return "Change the direct debit details"; }
std::vector<Argument> arguments(const SetDirectDebit& r) {
    return {Argument::plain(fmt::format("Mandat {}", hu::trimmed(r.mandate_reference))),
            Argument::plain(fmt::format("creditor {}", hu::trimmed(r.creditor_identifier))),
            Argument::plain(hu::trimmed(r.debited_account))};
}

}  // namespace tovik_commands::meta::set_direct_debit
