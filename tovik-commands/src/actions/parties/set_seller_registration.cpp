// `set_seller_registration`: set or empty the seller's registration.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/set_seller_registration.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_seller_registration {

namespace hu = header_util;
using action::Argument;

std::string_view SetSellerRegistration::label() { return "Set or empty the seller's registration"; }
std::string_view SetSellerRegistration::doc() {
    return " Sets or clears the seller's registration: register number, tax number\n and the legal "
           "information that goes under the invoice.\n";
}
std::span<const std::string_view> SetSellerRegistration::aliases() {
    static constexpr std::string_view ALIASES[] = {"commercial register", "HRB", "register court",
                                                   "own registration number"};
    return ALIASES;
}
std::span<const std::string_view> SetSellerRegistration::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetSellerRegistration& r, Run& run) {
    const std::pair<std::string_view, const std::optional<std::string>*> fields[] = {
        {"BT-30", &r.legal_registration_identifier},
        {"BT-32", &r.tax_registration_identifier},
        {"BT-33", &r.additional_legal_information},
    };
    for (const auto& [term, value] : fields) {
        if (!*value) continue;
        TOVIK_TRY_VOID(hu::put(run, fmt::format("/BG-4/{}", term), **value, term));
    }
    return {};
}
std::string headline(const SetSellerRegistration&) { return "Change the seller's registration"; }
std::vector<Argument> arguments(const SetSellerRegistration& r) {
    std::vector<Argument> out;
    if (hu::counts(r.legal_registration_identifier))
        out.push_back(Argument::plain(
            fmt::format("Register {}", hu::trimmed(*r.legal_registration_identifier))));
    if (hu::counts(r.tax_registration_identifier))
        out.push_back(Argument::plain(
            fmt::format("Steuernummer {}", hu::trimmed(*r.tax_registration_identifier))));
    if (hu::counts(r.additional_legal_information))
        out.push_back(Argument::plain(hu::trimmed(*r.additional_legal_information)));
    if (out.empty()) out.push_back(Argument::plain("Registrierung entfernt"));
    return out;
}

}  // namespace tovik_commands::meta::set_seller_registration
