// `set_payee`: set the payee.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/set_payee.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_payee {

namespace hu = header_util;
using action::Argument;

std::string_view SetPayee::label() { return "Set the payee"; }
std::string_view SetPayee::doc() {
    return " Sets the payee, when the money goes to somebody other than the seller.\n";
}
std::span<const std::string_view> SetPayee::aliases() {
    static constexpr std::string_view ALIASES[] = {"payee", "differing recipient", "factoring"};
    return ALIASES;
}
std::span<const std::string_view> SetPayee::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetPayee& r, Run& run) {
    TOVIK_TRY_VOID(hu::put(run, "/BG-10/BT-59", r.name, "BT-59"));
    auto read = TOVIK_TRY(hu::read(run));
    identifier::IdentifierValues own{{}, r.identifier, r.identifier_scheme, false};
    identifier::IdentifierValues registration{
        {}, r.legal_registration_identifier, r.legal_registration_scheme, false};
    if (const auto& payee = read.invoice.payee) {
        own.current = hu::value_text(payee->identifier);
        own.has_scheme = payee->identifier_scheme.has_value();
        registration.current = hu::value_text(payee->legal_registration_identifier);
        registration.has_scheme = payee->legal_registration_scheme.has_value();
    }
    TOVIK_TRY_VOID(identifier::write(run, identifier::payee_identifier(), own));
    return identifier::write(run, identifier::payee_legal_registration(), registration);
}
std::string headline(const SetPayee&) { return "Set the payee"; }
std::vector<Argument> arguments(const SetPayee& r) {
    std::vector<Argument> out{Argument::plain(hu::trimmed(r.name))};
    if (hu::counts(r.identifier)) out.push_back(Argument::plain(hu::trimmed(*r.identifier)));
    if (hu::counts(r.legal_registration_identifier))
        out.push_back(Argument::plain(hu::trimmed(*r.legal_registration_identifier)));
    return out;
}

}  // namespace tovik_commands::meta::set_payee
