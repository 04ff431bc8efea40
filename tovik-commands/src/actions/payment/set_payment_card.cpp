// `set_payment_card`: set the card details.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/payment/set_payment_card.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_payment_card {

namespace hu = header_util;
using action::Argument;

std::string_view SetPaymentCard::label() { return "Set the card details"; }
std::string_view SetPaymentCard::doc() { return " Sets the payment card details.\n"; }
std::span<const std::string_view> SetPaymentCard::aliases() {
    static constexpr std::string_view ALIASES[] = {"credit card", "card payment", "card"};
    return ALIASES;
}
std::span<const std::string_view> SetPaymentCard::fixes() { return {}; }
std::string masked(std::string_view number) {
    const std::string_view text = number;
    std::size_t digits = 0;
    for (char c : text) digits += (c >= '0' && c <= '9') ? 1 : 0;
    std::string out;
    out.reserve(text.size());
    std::size_t seen = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // At most the first six and the last four digits stay readable.
            const bool shown = seen < 6 || seen + 4 >= digits;
            out += shown ? c : 'X';
            ++seen;
        } else {
            out += c;
        }
    }
    return out;
}
std::expected<void, MetaError> apply(const SetPaymentCard& r, Run& run) {
    const auto number = hu::trimmed(masked(r.primary_account_number));
    if (number.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-87"}});
    TOVIK_TRY_VOID(run.set("/BG-16/BG-18/BT-87", number, Subject::given("BT-87")));
    if (!r.holder_name) return {};
    return hu::put(run, "/BG-16/BG-18/BT-88", *r.holder_name, "BT-88");
}
std::string headline(const SetPaymentCard&) { return "Change the card details"; }
std::vector<Argument> arguments(const SetPaymentCard& r) {
    std::vector<Argument> out{Argument::plain(hu::trimmed(masked(r.primary_account_number)))};
    if (hu::counts(r.holder_name)) out.push_back(Argument::plain(hu::trimmed(*r.holder_name)));
    return out;
}

}  // namespace tovik_commands::meta::set_payment_card
