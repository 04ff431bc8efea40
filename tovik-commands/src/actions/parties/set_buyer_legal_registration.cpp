// `set_buyer_legal_registration`: set the buyer's registration number.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/set_buyer_legal_registration.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_buyer_legal_registration {

namespace hu = header_util;
using action::Argument;

std::string_view SetBuyerLegalRegistration::label() {
    return "Set the buyer's registration number";
}
std::string_view SetBuyerLegalRegistration::doc() {
    return " Sets or clears the buyer's legal registration number and its register.\n";
}
std::span<const std::string_view> SetBuyerLegalRegistration::aliases() {
    static constexpr std::string_view ALIASES[] = {"commercial register of the customer",
                                                   "buyer registration number", "customer HRB"};
    return ALIASES;
}
std::span<const std::string_view> SetBuyerLegalRegistration::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetBuyerLegalRegistration& r, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    identifier::IdentifierValues values{
        {}, r.legal_registration_identifier, r.legal_registration_scheme, false};
    if (const auto& party = read.invoice.buyer) {
        values.current = hu::value_text(party->legal_registration_identifier);
        values.has_scheme = party->legal_registration_scheme.has_value();
    }
    return identifier::write(run, identifier::buyer_legal_registration(), values);
}
std::string headline(const SetBuyerLegalRegistration& r) {
    if (r.legal_registration_identifier && hu::trimmed(*r.legal_registration_identifier).empty())
        return "Empty the buyer's registration number";
    return "Set the buyer's registration number";
}
std::vector<Argument> arguments(const SetBuyerLegalRegistration& r) {
    return hu::identifier_chips(r.legal_registration_identifier, r.legal_registration_scheme,
                                "Register");
}

}  // namespace tovik_commands::meta::set_buyer_legal_registration
