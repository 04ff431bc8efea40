// `set_contract_reference`: set or empty the contract reference.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_contract_reference.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_contract_reference {

namespace hu = header_util;
using action::Argument;

std::string_view SetContractReference::label() { return "Set or empty the contract reference"; }
std::string_view SetContractReference::doc() { return " Sets or clears the contract reference.\n"; }
std::span<const std::string_view> SetContractReference::aliases() {
    static constexpr std::string_view ALIASES[] = {"contract number", "contract reference",
                                                   "framework contract"};
    return ALIASES;
}
std::span<const std::string_view> SetContractReference::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetContractReference& r, Run& run) {
    return hu::put(run, "/BT-12", r.contract_reference, "BT-12");
}
std::string headline(const SetContractReference&) { return "Change the contract reference"; }
std::vector<Argument> arguments(const SetContractReference& r) {
    const auto text = hu::trimmed(r.contract_reference);
    if (text.empty()) return {Argument::plain("Vertragsreferenz entfernt")};
    return {Argument::plain(fmt::format("Vertrag {}", text))};
}

}  // namespace tovik_commands::meta::set_contract_reference
