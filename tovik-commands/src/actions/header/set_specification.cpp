// `set_specification`: say which ruleset the invoice follows.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_specification.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_specification {

namespace hu = header_util;
using action::Argument;

std::string_view SetSpecification::label() { return "Say which ruleset the invoice follows"; }
std::string_view SetSpecification::doc() {
    return " Says which ruleset the invoice follows — `en16931` or `xrechnung`.\n Refused where "
           "the document does not yet meet it.\n";
}
std::span<const std::string_view> SetSpecification::aliases() {
    static constexpr std::string_view ALIASES[] = {"ruleset", "specification identifier",
                                                   "make it an XRechnung", "CustomizationID",
                                                   "profile"};
    return ALIASES;
}
std::span<const std::string_view> SetSpecification::fixes() { return {}; }
std::string Refused::message() const {
    return fmt::format(
        "`ruleset` is {}, not `{}`. Those are the two this server checks against; any other "
        "identifier goes into BT-24 through `set_field`, and the document is then read as "
        "whatever the validator makes of it",
        "`en16931` or `xrechnung`", text);
}

namespace {

struct Ruleset {
    std::string_view name, identifier, shown;
};
constexpr Ruleset RULESETS[] = {
    {"en16931", "urn:cen.eu:en16931:2017", "EN 16931"},
    {"xrechnung", "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0",
     "XRechnung 3.0"},
};

const Ruleset* ruleset(std::string_view name) {
    for (const auto& r : RULESETS) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

}  // namespace

std::expected<void, MetaError> apply(const SetSpecification& r, Run& run) {
    const auto name = hu::trimmed(r.ruleset);
    const auto* chosen = ruleset(name);
    if (chosen == nullptr)
        return std::unexpected(MetaError::refused(Refused{Refused::Kind::NoSuchRuleset, name}));
    return run.set("/BG-2/BT-24", chosen->identifier, Subject::given("BT-24"));
}
std::string headline(const SetSpecification&) { return "Change the ruleset"; }
std::vector<Argument> arguments(const SetSpecification& r) {
    const auto name = hu::trimmed(r.ruleset);
    const auto* chosen = ruleset(name);
    return {
        Argument::plain(fmt::format("Regelwerk {}", chosen ? std::string(chosen->shown) : name))};
}

}  // namespace tovik_commands::meta::set_specification
