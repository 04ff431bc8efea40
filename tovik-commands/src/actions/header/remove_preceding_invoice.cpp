// `remove_preceding_invoice`: remove a reference to a preceding invoice.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/remove_preceding_invoice.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"
#include "actions/shared/positions.hpp"

namespace tovik_commands::meta::remove_preceding_invoice {

namespace hu = header_util;
using action::Argument;

std::string_view RemovePrecedingInvoice::label() {
    return "Remove a reference to a preceding invoice";
}
std::string_view RemovePrecedingInvoice::doc() {
    return " Takes one preceding invoice reference off the invoice.\n";
}
std::span<const std::string_view> RemovePrecedingInvoice::aliases() {
    static constexpr std::string_view ALIASES[] = {"remove preceding invoice",
                                                   "delete invoice reference"};
    return ALIASES;
}
std::span<const std::string_view> RemovePrecedingInvoice::fixes() { return {}; }
std::expected<void, MetaError> apply(const RemovePrecedingInvoice& r, Run& run) {
    return hu::delete_instance(
        run, TOVIK_TRY(positions::existing(run, positions::PRECEDING_INVOICES, r.at)));
}
std::string headline(const RemovePrecedingInvoice& r) {
    return fmt::format("Remove the reference to preceding invoice {}", text::ordinal(r.at));
}
std::vector<Argument> arguments(const RemovePrecedingInvoice&) { return {}; }

}  // namespace tovik_commands::meta::remove_preceding_invoice
