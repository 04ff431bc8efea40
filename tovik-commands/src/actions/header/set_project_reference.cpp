// `set_project_reference`: set or empty the project reference.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_project_reference.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_project_reference {

namespace hu = header_util;
using action::Argument;

std::string_view SetProjectReference::label() { return "Set or empty the project reference"; }
std::string_view SetProjectReference::doc() { return " Sets or clears the project reference.\n"; }
std::span<const std::string_view> SetProjectReference::aliases() {
    static constexpr std::string_view ALIASES[] = {"project number", "project",
                                                   "project reference"};
    return ALIASES;
}
std::span<const std::string_view> SetProjectReference::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetProjectReference& r, Run& run) {
    return hu::put(run, "/BT-11", r.project_reference, "BT-11");
}
std::string headline(const SetProjectReference&) { return "Change the project reference"; }
std::vector<Argument> arguments(const SetProjectReference& r) {
    const auto text = hu::trimmed(r.project_reference);
    if (text.empty()) return {Argument::plain("Projektreferenz entfernt")};
    return {Argument::plain(fmt::format("Projekt {}", text))};
}

}  // namespace tovik_commands::meta::set_project_reference
