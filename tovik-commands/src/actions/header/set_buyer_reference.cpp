// `set_buyer_reference`: set the buyer reference — in Germany the Leitweg-ID.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_buyer_reference.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_buyer_reference {

namespace hu = header_util;
using action::Argument;

std::string_view SetBuyerReference::label() {
    return "Set the buyer reference — in Germany the Leitweg-ID";
}
std::string_view SetBuyerReference::doc() {
    return " Sets the buyer reference — in Germany the Leitweg-ID.\n";
}
std::span<const std::string_view> SetBuyerReference::aliases() {
    static constexpr std::string_view ALIASES[] = {"Leitweg-ID", "routing id", "buyer reference",
                                                   "customer reference"};
    return ALIASES;
}
std::span<const std::string_view> SetBuyerReference::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetBuyerReference& r, Run& run) {
    return hu::put(run, "/BT-10", r.buyer_reference, "BT-10");
}
std::string headline(const SetBuyerReference&) { return "Change the buyer reference"; }
std::vector<Argument> arguments(const SetBuyerReference& r) {
    const auto text = hu::trimmed(r.buyer_reference);
    if (text.empty()) return {Argument::plain("buyer reference removed")};
    return {Argument::plain(fmt::format("buyer reference {}", text))};
}

}  // namespace tovik_commands::meta::set_buyer_reference
