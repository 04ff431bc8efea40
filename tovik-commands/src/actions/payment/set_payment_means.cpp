// `set_payment_means`: set the payment means.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/payment/set_payment_means.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/codelist.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_payment_means {

namespace hu = header_util;
using action::Argument;

std::string_view SetPaymentMeans::label() { return "Set the payment means"; }
std::string_view SetPaymentMeans::doc() { return " Sets how the invoice is to be paid.\n"; }
std::span<const std::string_view> SetPaymentMeans::aliases() {
    static constexpr std::string_view ALIASES[] = {"payment means", "way of paying",
                                                   "credit transfer", "direct debit", "cash"};
    return ALIASES;
}
std::span<const std::string_view> SetPaymentMeans::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetPaymentMeans& r, Run& run) {
    const auto code = hu::trimmed(r.type_code);
    if (code.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-81"}});
    TOVIK_TRY_VOID(run.set("/BG-16/BT-81", code, Subject::given("BT-81")));
    if (!r.means_text) return {};
    return hu::put(run, "/BG-16/BT-82", *r.means_text, "BT-82");
}
std::string headline(const SetPaymentMeans&) { return "Change the payment means"; }
std::vector<Argument> arguments(const SetPaymentMeans& r) {
    const auto code = hu::trimmed(r.type_code);
    std::vector<Argument> out;
    if (auto name = tovik_format_en16931::codelist::name("BT-81", code))
        out.push_back(Argument::plain(fmt::format("{} — {}", code, *name)));
    else
        out.push_back(Argument::plain(code));
    if (r.means_text) {
        const auto text = hu::trimmed(*r.means_text);
        out.push_back(
            Argument::plain(text.empty() ? std::string("Zahlungsart-Text entfernt") : text));
    }
    return out;
}

}  // namespace tovik_commands::meta::set_payment_means
