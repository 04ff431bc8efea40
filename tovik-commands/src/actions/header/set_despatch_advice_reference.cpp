// `set_despatch_advice_reference`: set or empty the despatch advice.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_despatch_advice_reference.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_despatch_advice_reference {

namespace hu = header_util;
using action::Argument;

std::string_view SetDespatchAdviceReference::label() { return "Set or empty the despatch advice"; }
std::string_view SetDespatchAdviceReference::doc() {
    return " Sets or clears the despatch advice reference.\n";
}
std::span<const std::string_view> SetDespatchAdviceReference::aliases() {
    static constexpr std::string_view ALIASES[] = {"delivery note number", "despatch advice",
                                                   "shipping notice"};
    return ALIASES;
}
std::span<const std::string_view> SetDespatchAdviceReference::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetDespatchAdviceReference& r, Run& run) {
    return hu::put(run, "/BT-16", r.despatch_advice_reference, "BT-16");
}
std::string headline(const SetDespatchAdviceReference&) { return "Change the despatch advice"; }
std::vector<Argument> arguments(const SetDespatchAdviceReference& r) {
    const auto text = hu::trimmed(r.despatch_advice_reference);
    if (text.empty()) return {Argument::plain("Lieferavis entfernt")};
    return {Argument::plain(fmt::format("Lieferschein {}", text))};
}

}  // namespace tovik_commands::meta::set_despatch_advice_reference
