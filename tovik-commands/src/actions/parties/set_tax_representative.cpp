// `set_tax_representative`: set the seller's tax representative.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/shared/address.hpp>
#include <tovik_commands/meta/parties/set_tax_representative.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_tax_representative {

namespace hu = header_util;
using action::Argument;

std::string_view SetTaxRepresentative::label() { return "Set the seller's tax representative"; }
std::string_view SetTaxRepresentative::doc() {
    return " Sets the seller's tax representative: name, VAT identifier and address.\n";
}
std::span<const std::string_view> SetTaxRepresentative::aliases() {
    static constexpr std::string_view ALIASES[] = {"fiscal representative", "tax agent",
                                                   "tax representative"};
    return ALIASES;
}
std::span<const std::string_view> SetTaxRepresentative::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetTaxRepresentative& r, Run& run) {
    TOVIK_TRY_VOID(hu::put(run, "/BG-11/BT-62", r.name, "BT-62"));
    TOVIK_TRY_VOID(hu::put(run, "/BG-11/BT-63", r.vat_identifier, "BT-63"));
    const auto& a = r.address;
    return address::write(
        run, address::TAX_REPRESENTATIVE,
        {a.line1, a.line2, a.line3, a.city, a.post_code, a.country_subdivision, a.country});
}
std::string headline(const SetTaxRepresentative&) { return "Set the tax representative"; }
std::vector<Argument> arguments(const SetTaxRepresentative& r) {
    std::vector<Argument> out;
    for (auto text : {hu::trimmed(r.name), hu::trimmed(r.vat_identifier),
                      hu::post_code_city(r.address.post_code, r.address.city),
                      hu::trimmed(r.address.country)}) {
        if (!text.empty()) out.push_back(Argument::plain(std::move(text)));
    }
    return out;
}

}  // namespace tovik_commands::meta::set_tax_representative
