// Placeholder body of `set_invoice_number`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_invoice_number.hpp>

namespace tovik_commands::meta::set_invoice_number {

std::string_view SetInvoiceNumber::label() { return {}; }
std::string_view SetInvoiceNumber::doc() { return {}; }
std::span<const std::string_view> SetInvoiceNumber::aliases() { return {}; }
std::span<const std::string_view> SetInvoiceNumber::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetInvoiceNumber &, Run &) {
  return std::unexpected(not_available("set_invoice_number"));
}

std::string headline(const SetInvoiceNumber &) { return "Set invoice number"; }

std::vector<action::Argument> arguments(const SetInvoiceNumber &) { return {}; }

} // namespace tovik_commands::meta::set_invoice_number
