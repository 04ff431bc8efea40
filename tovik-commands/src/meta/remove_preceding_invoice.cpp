// Placeholder body of `remove_preceding_invoice`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_preceding_invoice.hpp>

namespace tovik_commands::meta::remove_preceding_invoice {

std::string_view RemovePrecedingInvoice::label() { return {}; }
std::string_view RemovePrecedingInvoice::doc() { return {}; }
std::span<const std::string_view> RemovePrecedingInvoice::aliases() {
  return {};
}
std::span<const std::string_view> RemovePrecedingInvoice::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemovePrecedingInvoice &, Run &) {
  return std::unexpected(not_available("remove_preceding_invoice"));
}

std::string headline(const RemovePrecedingInvoice &) {
  return "Remove preceding invoice";
}

std::vector<action::Argument> arguments(const RemovePrecedingInvoice &) {
  return {};
}

} // namespace tovik_commands::meta::remove_preceding_invoice
