// `set_invoiced_object`: set the identifier of the invoiced object.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_invoiced_object.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_invoiced_object {

namespace hu = header_util;
using action::Argument;

std::string_view SetInvoicedObject::label() { return "Set the identifier of the invoiced object"; }
std::string_view SetInvoicedObject::doc() {
    return " Sets or clears the identifier of the invoiced object and its scheme.\n";
}
std::span<const std::string_view> SetInvoicedObject::aliases() {
    static constexpr std::string_view ALIASES[] = {"object identifier", "meter number",
                                                   "contract object", "invoiced object"};
    return ALIASES;
}
std::span<const std::string_view> SetInvoicedObject::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetInvoicedObject& r, Run& run) {
    TOVIK_TRY_VOID(hu::set_value(run, "/BT-18", {}, Subject::given("BT-18")));
    const auto identifier = hu::trimmed(r.invoiced_object_identifier);
    if (identifier.empty()) return {};
    TOVIK_TRY_VOID(run.set("/BT-18", identifier, Subject::given("BT-18")));
    return hu::put(run, "/BT-18-1", r.invoiced_object_scheme, "BT-18-1");
}
std::string headline(const SetInvoicedObject&) { return "Change the invoiced object"; }
std::vector<Argument> arguments(const SetInvoicedObject& r) {
    const auto identifier = hu::trimmed(r.invoiced_object_identifier);
    if (identifier.empty()) return {Argument::plain("Rechnungsobjekt entfernt")};
    std::vector<Argument> out{Argument::plain(fmt::format("Objekt {}", identifier))};
    if (const auto scheme = hu::trimmed(r.invoiced_object_scheme); !scheme.empty())
        out.push_back(Argument::plain(fmt::format("Schema {}", scheme)));
    return out;
}

}  // namespace tovik_commands::meta::set_invoiced_object
