// `set_invoice_number`: change the invoice number.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_invoice_number.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_invoice_number {

namespace hu = header_util;
using action::Argument;

std::string_view SetInvoiceNumber::label() { return "Change the invoice number"; }
std::string_view SetInvoiceNumber::doc() { return " Changes the invoice number.\n"; }
std::span<const std::string_view> SetInvoiceNumber::aliases() {
    static constexpr std::string_view ALIASES[] = {"invoice number", "document number",
                                                   "number of the invoice", "invoice no"};
    return ALIASES;
}
std::span<const std::string_view> SetInvoiceNumber::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetInvoiceNumber& r, Run& run) {
    return hu::put(run, "/BT-1", r.number, "BT-1");
}
std::string headline(const SetInvoiceNumber&) { return "Change the invoice number"; }
std::vector<Argument> arguments(const SetInvoiceNumber& r) {
    return {Argument::plain(
        fmt::format("Nummer {}", tovik_common::text::cited(hu::trimmed(r.number))))};
}

}  // namespace tovik_commands::meta::set_invoice_number
