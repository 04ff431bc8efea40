// `set_business_process`: set the business process the invoice belongs to.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_business_process.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_business_process {

namespace hu = header_util;
using action::Argument;

std::string_view SetBusinessProcess::label() {
    return "Set the business process the invoice belongs to";
}
std::string_view SetBusinessProcess::doc() {
    return " Sets or clears the business process the invoice belongs to.\n";
}
std::span<const std::string_view> SetBusinessProcess::aliases() {
    static constexpr std::string_view ALIASES[] = {"business process", "process type", "ProfileID"};
    return ALIASES;
}
std::span<const std::string_view> SetBusinessProcess::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetBusinessProcess& r, Run& run) {
    return hu::put(run, "/BG-2/BT-23", r.business_process, "BT-23");
}
std::string headline(const SetBusinessProcess&) { return "Change the business process"; }
std::vector<Argument> arguments(const SetBusinessProcess& r) {
    const auto text = hu::trimmed(r.business_process);
    if (text.empty()) return {Argument::plain("Geschäftsprozess entfernt")};
    return {Argument::plain(fmt::format("Geschäftsprozess {}", text))};
}

}  // namespace tovik_commands::meta::set_business_process
