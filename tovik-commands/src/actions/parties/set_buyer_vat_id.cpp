// `set_buyer_vat_id`: set or empty the buyer's VAT identifier.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/set_buyer_vat_id.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_buyer_vat_id {

namespace hu = header_util;
using action::Argument;

std::string_view SetBuyerVatId::label() { return "Set or empty the buyer's VAT identifier"; }
std::string_view SetBuyerVatId::doc() { return " Sets or clears the buyer's VAT identifier.\n"; }
std::span<const std::string_view> SetBuyerVatId::aliases() {
    static constexpr std::string_view ALIASES[] = {
        "customer VAT id", "buyer VAT identification number", "customer tax number"};
    return ALIASES;
}
std::span<const std::string_view> SetBuyerVatId::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetBuyerVatId& r, Run& run) {
    if (!r.vat_identifier) return {};
    return hu::put(run, "/BG-7/BT-48", *r.vat_identifier, "BT-48");
}
std::string headline(const SetBuyerVatId& r) {
    if (!r.vat_identifier) return "Leave the buyer's VAT identifier as it is";
    if (hu::trimmed(*r.vat_identifier).empty()) return "Empty the buyer's VAT identifier";
    return "Set the buyer's VAT identifier";
}
std::vector<Argument> arguments(const SetBuyerVatId& r) {
    if (!r.vat_identifier) return {};
    auto id = hu::trimmed(*r.vat_identifier);
    return {Argument::plain(id.empty() ? std::string("—") : std::move(id))};
}

}  // namespace tovik_commands::meta::set_buyer_vat_id
