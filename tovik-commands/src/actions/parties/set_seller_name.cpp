// `set_seller_name`: set the seller's name and trading name.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/set_seller_name.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_seller_name {

namespace hu = header_util;
using action::Argument;

std::string_view SetSellerName::label() { return "Set the seller's name and trading name"; }
std::string_view SetSellerName::doc() { return " Sets the seller's name and trading name.\n"; }
std::span<const std::string_view> SetSellerName::aliases() {
    static constexpr std::string_view ALIASES[] = {"company name", "own name", "seller", "sender",
                                                   "supplier"};
    return ALIASES;
}
std::span<const std::string_view> SetSellerName::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetSellerName& r, Run& run) {
    TOVIK_TRY_VOID(hu::put(run, "/BG-4/BT-27", r.name, "BT-27"));
    if (!r.trading_name) return {};
    return hu::put(run, "/BG-4/BT-28", *r.trading_name, "BT-28");
}
std::string headline(const SetSellerName&) { return "Change the seller"; }
std::vector<Argument> arguments(const SetSellerName& r) {
    std::vector<Argument> out{Argument::plain(r.name)};
    if (hu::counts(r.trading_name)) out.push_back(Argument::plain(hu::trimmed(*r.trading_name)));
    return out;
}

}  // namespace tovik_commands::meta::set_seller_name
