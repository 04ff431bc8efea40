// `set_seller_address`: set the seller's address.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_seller_address.hpp>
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
    static constexpr hu::AddressTerms TERMS{"/BG-4/BG-5", "BT-35", "BT-36", "BT-162",
                                            "BT-37",      "BT-38", "BT-39", "BT-40"};
    return hu::write_address(
        run, TERMS,
        {r.line1, r.line2, r.line3, r.city, r.post_code, r.country_subdivision, r.country});
}
std::string headline(const SetSellerAddress&) { return "Change the seller's address"; }

std::vector<Argument> arguments(const SetSellerAddress& r) {
    std::vector<Argument> out;
    if (hu::counts(r.line1)) out.push_back(Argument::plain(hu::trimmed(*r.line1)));
    if (auto place = hu::post_code_city(r.post_code, r.city); !place.empty())
        out.push_back(Argument::plain(std::move(place)));
    if (auto country = hu::trimmed(r.country); !country.empty())
        out.push_back(Argument::plain(std::move(country)));
    return out;
}

}  // namespace tovik_commands::meta::set_seller_address
