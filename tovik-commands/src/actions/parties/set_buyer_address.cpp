// `set_buyer_address`: set the buyer's address.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_buyer_address.hpp>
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
    static constexpr hu::AddressTerms TERMS{"/BG-7/BG-8", "BT-50", "BT-51", "BT-163",
                                            "BT-52",      "BT-53", "BT-54", "BT-55"};
    return hu::write_address(
        run, TERMS,
        {r.line1, r.line2, r.line3, r.city, r.post_code, r.country_subdivision, r.country});
}
std::string headline(const SetBuyerAddress&) { return "Change the buyer's address"; }

std::vector<Argument> arguments(const SetBuyerAddress& r) {
    std::vector<Argument> out;
    if (hu::counts(r.line1)) out.push_back(Argument::plain(hu::trimmed(*r.line1)));
    if (auto place = hu::post_code_city(r.post_code, r.city); !place.empty())
        out.push_back(Argument::plain(std::move(place)));
    if (auto country = hu::trimmed(r.country); !country.empty())
        out.push_back(Argument::plain(std::move(country)));
    return out;
}

}  // namespace tovik_commands::meta::set_buyer_address
