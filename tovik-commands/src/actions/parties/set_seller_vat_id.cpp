// `set_seller_vat_id`: set or empty the seller's VAT identifier.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/set_seller_vat_id.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_seller_vat_id {

namespace hu = header_util;
using action::Argument;

std::string_view SetSellerVatId::label() { return "Set or empty the seller's VAT identifier"; }
std::string_view SetSellerVatId::doc() { return " Sets or clears the seller's VAT identifier.\n"; }
std::span<const std::string_view> SetSellerVatId::aliases() {
    static constexpr std::string_view ALIASES[] = {"VAT id", "VAT identification number",
                                                   "own tax number", "tax number of the seller"};
    return ALIASES;
}
std::span<const std::string_view> SetSellerVatId::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetSellerVatId& r, Run& run) {
    if (!r.vat_identifier) return {};
    return hu::put(run, "/BG-4/BT-31", *r.vat_identifier, "BT-31");
}
std::string headline(const SetSellerVatId& r) {
    if (!r.vat_identifier) return "Leave the seller's VAT identifier as it is";
    if (hu::trimmed(*r.vat_identifier).empty()) return "Empty the seller's VAT identifier";
    return "Set the seller's VAT identifier";
}
std::vector<Argument> arguments(const SetSellerVatId& r) {
    if (!r.vat_identifier) return {};
    auto id = hu::trimmed(*r.vat_identifier);
    return {Argument::plain(id.empty() ? std::string("—") : std::move(id))};
}

}  // namespace tovik_commands::meta::set_seller_vat_id
