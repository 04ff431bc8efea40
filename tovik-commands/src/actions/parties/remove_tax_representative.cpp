// `remove_tax_representative`: remove the tax representative.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/remove_tax_representative.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::remove_tax_representative {

namespace hu = header_util;
using action::Argument;

std::string_view RemoveTaxRepresentative::label() { return "Remove the tax representative"; }
std::string_view RemoveTaxRepresentative::doc() {
    return " Removes the seller's tax representative and its address.\n";
}
std::span<const std::string_view> RemoveTaxRepresentative::aliases() {
    static constexpr std::string_view ALIASES[] = {"remove fiscal representative",
                                                   "delete tax representative"};
    return ALIASES;
}
std::span<const std::string_view> RemoveTaxRepresentative::fixes() { return {}; }
std::expected<void, MetaError> apply(const RemoveTaxRepresentative&, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    if (!read.invoice.tax_representative) return {};
    return hu::delete_instance(run, "/BG-11");
}
std::string headline(const RemoveTaxRepresentative&) { return "Remove the tax representative"; }
std::vector<Argument> arguments(const RemoveTaxRepresentative&) { return {}; }

}  // namespace tovik_commands::meta::remove_tax_representative
