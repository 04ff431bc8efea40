// `set_buyer_electronic_address`: set the buyer's electronic address.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/set_buyer_electronic_address.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_buyer_electronic_address {

namespace hu = header_util;
using action::Argument;

std::string_view SetBuyerElectronicAddress::label() { return "Set the buyer's electronic address"; }
std::string_view SetBuyerElectronicAddress::doc() {
    return " Sets the buyer's electronic address and its scheme.\n";
}
std::span<const std::string_view> SetBuyerElectronicAddress::aliases() {
    static constexpr std::string_view ALIASES[] = {"customer email", "buyer Peppol id",
                                                   "electronic address of the customer",
                                                   "delivery route of the customer"};
    return ALIASES;
}
std::span<const std::string_view> SetBuyerElectronicAddress::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetBuyerElectronicAddress& r, Run& run) {
    const auto read = TOVIK_TRY(hu::read(run));
    return hu::write_electronic_address(run, identifier::buyer_electronic_address(),
                                        read.invoice.buyer, r);
}
std::string headline(const SetBuyerElectronicAddress&) {
    return "Change the buyer's electronic address";
}
std::vector<Argument> arguments(const SetBuyerElectronicAddress& r) {
    return hu::electronic_address_chips(r.electronic_address, r.electronic_address_scheme);
}

}  // namespace tovik_commands::meta::set_buyer_electronic_address
