// `set_buyer_name`: set the buyer's name and trading name.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/set_buyer_name.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_buyer_name {

namespace hu = header_util;
using action::Argument;

std::string_view SetBuyerName::label() { return "Set the buyer's name and trading name"; }
std::string_view SetBuyerName::doc() { return " Sets the buyer's name and trading name.\n"; }
std::span<const std::string_view> SetBuyerName::aliases() {
    static constexpr std::string_view ALIASES[] = {"customer name", "customer", "buyer",
                                                   "invoice recipient", "recipient"};
    return ALIASES;
}
std::span<const std::string_view> SetBuyerName::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetBuyerName& r, Run& run) {
    TOVIK_TRY_VOID(hu::put(run, "/BG-7/BT-44", r.name, "BT-44"));
    if (!r.trading_name) return {};
    return hu::put(run, "/BG-7/BT-45", *r.trading_name, "BT-45");
}
std::string headline(const SetBuyerName&) { return "Change the buyer"; }
std::vector<Argument> arguments(const SetBuyerName& r) {
    std::vector<Argument> out{Argument::plain(r.name)};
    if (hu::counts(r.trading_name)) out.push_back(Argument::plain(hu::trimmed(*r.trading_name)));
    return out;
}

}  // namespace tovik_commands::meta::set_buyer_name
