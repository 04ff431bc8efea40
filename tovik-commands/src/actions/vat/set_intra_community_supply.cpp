// `set_intra_community_supply`: puts the whole invoice on VAT category K with the reason it
// states for it.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/vat/set_intra_community_supply.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::set_intra_community_supply {

using money::decimal::Decimal;

namespace {
constexpr std::string_view ALIASES[] = {"intra-community supply", "EU delivery", "ICS",
                                        "exempt within the EU"};
}  // namespace

std::string_view SetIntraCommunitySupply::label() {
    return "Switch the invoice to an intra-community supply";
}
std::string_view SetIntraCommunitySupply::doc() {
    return " Puts the whole invoice on VAT category \"intra-community supply\" (K),\n with the "
           "reason it states for it. Goods to another member state: wants\n a VAT identifier on "
           "both sides, a delivery date and the country the\n goods went to.\n";
}
std::span<const std::string_view> SetIntraCommunitySupply::aliases() { return ALIASES; }
std::span<const std::string_view> SetIntraCommunitySupply::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetIntraCommunitySupply& record, Run& run) {
    vat::Treatment treatment;
    treatment.category = "K";
    treatment.reason = std::string(text::trim(record.reason));
    treatment.reason_code = std::optional<std::string>(std::string());
    treatment.rate = Decimal();
    return vat::switch_to(run, treatment);
}

std::string headline(const SetIntraCommunitySupply&) {
    return "Switch to an intra-community supply";
}

std::vector<action::Argument> arguments(const SetIntraCommunitySupply& record) {
    const std::string_view reason = text::trim(record.reason);
    if (reason.empty()) return {action::Argument::plain("no reason given")};
    return {action::Argument::plain(std::string(reason))};
}

}  // namespace tovik_commands::meta::set_intra_community_supply
