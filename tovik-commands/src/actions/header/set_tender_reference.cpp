// `set_tender_reference`: set or empty the tender or lot reference.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_tender_reference.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_tender_reference {

namespace hu = header_util;
using action::Argument;

std::string_view SetTenderReference::label() { return "Set or empty the tender or lot reference"; }
std::string_view SetTenderReference::doc() {
    return " Sets or clears the tender or lot reference.\n";
}
std::span<const std::string_view> SetTenderReference::aliases() {
    static constexpr std::string_view ALIASES[] = {"tender", "lot number", "procurement number"};
    return ALIASES;
}
std::span<const std::string_view> SetTenderReference::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetTenderReference& r, Run& run) {
    return hu::put(run, "/BT-17", r.tender_or_lot_reference, "BT-17");
}
std::string headline(const SetTenderReference&) { return "Change the tender reference"; }
std::vector<Argument> arguments(const SetTenderReference& r) {
    const auto text = hu::trimmed(r.tender_or_lot_reference);
    if (text.empty()) return {Argument::plain("Ausschreibungsreferenz entfernt")};
    return {Argument::plain(fmt::format("Ausschreibung {}", text))};
}

}  // namespace tovik_commands::meta::set_tender_reference
