// Placeholder body of `set_invoice_type`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_invoice_type.hpp>

namespace tovik_commands::meta::set_invoice_type {

std::string_view SetInvoiceType::label() { return {}; }
std::string_view SetInvoiceType::doc() { return {}; }
std::span<const std::string_view> SetInvoiceType::aliases() { return {}; }
std::span<const std::string_view> SetInvoiceType::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetInvoiceType &, Run &) {
  return std::unexpected(not_available("set_invoice_type"));
}

std::string headline(const SetInvoiceType &) { return "Set invoice type"; }

std::vector<action::Argument> arguments(const SetInvoiceType &) { return {}; }

} // namespace tovik_commands::meta::set_invoice_type
