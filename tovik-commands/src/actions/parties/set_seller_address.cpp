// `set_seller_address`: set the seller's address.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/shared/address.hpp>
#include <tovik_commands/meta/parties/set_seller_address.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_seller_address {

namespace hu = header_util;
using action::Argument;

std::string_view SetSellerAddress::label() { return "Set the seller's address"; }
std::string_view SetSellerAddress::doc() { return " Sets the seller's postal address.\n"; }
std::span<const std::string_view> SetSellerAddress::aliases() {
    static constexpr std::string_view ALIASES[] = {"own address", "sender address",
                                                   "company address", "seller address"};
    return ALIASES;
}
std::span<const std::string_view> SetSellerAddress::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetSellerAddress& r, Run& run) {
    return address::write(
        run, address::SELLER,
        {r.line1, r.line2, r.line3, r.city, r.post_code, r.country_subdivision, r.country});
}
std::string headline(const SetSellerAddress&) { return "Change the seller's address"; }

std::vector<Argument> arguments(const SetSellerAddress& r) {
    return hu::address_chips(r.line1, r.post_code, r.city, r.country);
}

}  // namespace tovik_commands::meta::set_seller_address
