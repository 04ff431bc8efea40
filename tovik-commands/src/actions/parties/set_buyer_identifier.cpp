// `set_buyer_identifier`: set the buyer identifier.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/set_buyer_identifier.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_buyer_identifier {

namespace hu = header_util;
using action::Argument;

std::string_view SetBuyerIdentifier::label() { return "Set the buyer identifier"; }
std::string_view SetBuyerIdentifier::doc() {
    return " Sets or clears the buyer's identifier and its scheme.\n";
}
std::span<const std::string_view> SetBuyerIdentifier::aliases() {
    static constexpr std::string_view ALIASES[] = {"customer number", "debtor number",
                                                   "buyer identifier"};
    return ALIASES;
}
std::span<const std::string_view> SetBuyerIdentifier::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetBuyerIdentifier& r, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    identifier::IdentifierValues values{{}, r.identifier, r.identifier_scheme, false};
    if (const auto& party = read.invoice.buyer) {
        values.current = hu::value_text(party->identifier);
        values.has_scheme = party->identifier_scheme.has_value();
    }
    return identifier::write(run, identifier::buyer_identifier(), values);
}
std::string headline(const SetBuyerIdentifier& r) {
    if (r.identifier && hu::trimmed(*r.identifier).empty()) return "Empty the buyer identifier";
    return "Set the buyer identifier";
}
std::vector<Argument> arguments(const SetBuyerIdentifier& r) {
    return hu::identifier_chips(r.identifier, r.identifier_scheme);
}

}  // namespace tovik_commands::meta::set_buyer_identifier
