// `set_buyer_address`: set the buyer's address.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/shared/address.hpp>
#include <tovik_commands/meta/parties/set_buyer_address.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_buyer_address {

namespace hu = header_util;
using action::Argument;

std::string_view SetBuyerAddress::label() { return "Set the buyer's address"; }
std::string_view SetBuyerAddress::doc() { return " Sets the buyer's postal address.\n"; }
std::span<const std::string_view> SetBuyerAddress::aliases() {
    static constexpr std::string_view ALIASES[] = {"customer address", "billing address",
                                                   "address of the customer", "recipient address"};
    return ALIASES;
}
std::span<const std::string_view> SetBuyerAddress::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetBuyerAddress& r, Run& run) {
    return address::write(
        run, address::BUYER,
        {r.line1, r.line2, r.line3, r.city, r.post_code, r.country_subdivision, r.country});
}
std::string headline(const SetBuyerAddress&) { return "Change the buyer's address"; }

std::vector<Argument> arguments(const SetBuyerAddress& r) {
    return hu::address_chips(r.line1, r.post_code, r.city, r.country);
}

}  // namespace tovik_commands::meta::set_buyer_address
