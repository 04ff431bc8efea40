// `set_receiving_advice_reference`: set or empty the receiving advice.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_receiving_advice_reference.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_receiving_advice_reference {

namespace hu = header_util;
using action::Argument;

std::string_view SetReceivingAdviceReference::label() {
    return "Set or empty the receiving advice";
}
std::string_view SetReceivingAdviceReference::doc() {
    return " Sets or clears the receiving advice reference.\n";
}
std::span<const std::string_view> SetReceivingAdviceReference::aliases() {
    static constexpr std::string_view ALIASES[] = {"goods receipt number", "receiving advice",
                                                   "receipt notice"};
    return ALIASES;
}
std::span<const std::string_view> SetReceivingAdviceReference::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetReceivingAdviceReference& r, Run& run) {
    return hu::put(run, "/BT-15", r.receiving_advice_reference, "BT-15");
}
std::string headline(const SetReceivingAdviceReference&) { return "Change the receiving advice"; }
std::vector<Argument> arguments(const SetReceivingAdviceReference& r) {
    const auto text = hu::trimmed(r.receiving_advice_reference);
    if (text.empty()) return {Argument::plain("Wareneingangsmeldung entfernt")};
    return {Argument::plain(fmt::format("Wareneingang {}", text))};
}

}  // namespace tovik_commands::meta::set_receiving_advice_reference
