// `set_seller_electronic_address`: set the seller's electronic address.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/set_seller_electronic_address.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_seller_electronic_address {

namespace hu = header_util;
using action::Argument;

std::string_view SetSellerElectronicAddress::label() {
    return "Set the seller's electronic address";
}
std::string_view SetSellerElectronicAddress::doc() {
    return " Sets the seller's electronic address and its scheme.\n";
}
std::span<const std::string_view> SetSellerElectronicAddress::aliases() {
    static constexpr std::string_view ALIASES[] = {"own email", "Peppol id", "electronic address",
                                                   "delivery route"};
    return ALIASES;
}
std::span<const std::string_view> SetSellerElectronicAddress::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetSellerElectronicAddress& r, Run& run) {
    const auto read = TOVIK_TRY(hu::read(run));
    return hu::write_electronic_address(run, identifier::seller_electronic_address(),
                                        read.invoice.seller, r);
}
std::string headline(const SetSellerElectronicAddress&) {
    return "Change the seller's electronic address";
}
std::vector<Argument> arguments(const SetSellerElectronicAddress& r) {
    return hu::electronic_address_chips(r.electronic_address, r.electronic_address_scheme);
}

}  // namespace tovik_commands::meta::set_seller_electronic_address
