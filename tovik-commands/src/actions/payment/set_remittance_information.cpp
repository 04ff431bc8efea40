// `set_remittance_information`: set or empty the remittance information.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/payment/set_remittance_information.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_remittance_information {

namespace hu = header_util;
using action::Argument;

std::string_view SetRemittanceInformation::label() {
    return "Set or empty the remittance information";
}
std::string_view SetRemittanceInformation::doc() {
    return " Sets or clears the remittance information.\n";
}
std::span<const std::string_view> SetRemittanceInformation::aliases() {
    static constexpr std::string_view ALIASES[] = {"remittance information", "payment reference",
                                                   "transfer text"};
    return ALIASES;
}
std::span<const std::string_view> SetRemittanceInformation::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetRemittanceInformation& r, Run& run) {
    return hu::put(run, "/BG-16/BT-83", r.remittance_information, "BT-83");
}
std::string headline(const SetRemittanceInformation&) {
    return "Change the remittance information";
}
std::vector<Argument> arguments(const SetRemittanceInformation& r) {
    const auto text = hu::trimmed(r.remittance_information);
    if (text.empty()) return {Argument::plain("Verwendungszweck entfernt")};
    return {Argument::plain(fmt::format("Verwendungszweck {}", text))};
}

}  // namespace tovik_commands::meta::set_remittance_information
