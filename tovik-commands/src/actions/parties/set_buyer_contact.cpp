// `set_buyer_contact`: set the buyer's contact.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/set_buyer_contact.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_buyer_contact {

namespace hu = header_util;
using action::Argument;

std::string_view SetBuyerContact::label() { return "Set the buyer's contact"; }
std::string_view SetBuyerContact::doc() {
    return " Sets the buyer's contact point, telephone and e-mail.\n";
}
std::span<const std::string_view> SetBuyerContact::aliases() {
    static constexpr std::string_view ALIASES[] = {"contact person of the customer",
                                                   "customer contact", "customer phone"};
    return ALIASES;
}
std::span<const std::string_view> SetBuyerContact::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetBuyerContact& r, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    contact::ContactValues values{{}, {}, {}, r.contact_point, r.telephone, r.email};
    if (const auto& party = read.invoice.buyer; party && party->contact) {
        values.current_point = hu::value_text(party->contact->contact_point);
        values.current_telephone = hu::value_text(party->contact->telephone);
        values.current_email = hu::value_text(party->contact->email);
    }
    return contact::write(run, contact::BUYER, values);
}
std::string headline(const SetBuyerContact&) { return "Change the buyer's contact"; }
std::vector<Argument> arguments(const SetBuyerContact& r) {
    std::vector<Argument> out;
    for (const auto* field : {&r.contact_point, &r.telephone, &r.email}) {
        if (hu::counts(*field)) out.push_back(Argument::plain(hu::trimmed(**field)));
    }
    if (out.empty()) out.push_back(Argument::plain("Kontakt entfernt"));
    return out;
}

}  // namespace tovik_commands::meta::set_buyer_contact
