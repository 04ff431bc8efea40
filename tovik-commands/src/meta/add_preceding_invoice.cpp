// Placeholder body of `add_preceding_invoice`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_preceding_invoice.hpp>

namespace tovik_commands::meta::add_preceding_invoice {

std::string_view AddPrecedingInvoice::label() { return {}; }
std::string_view AddPrecedingInvoice::doc() { return {}; }
std::span<const std::string_view> AddPrecedingInvoice::aliases() { return {}; }
std::span<const std::string_view> AddPrecedingInvoice::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddPrecedingInvoice &, Run &) {
  return std::unexpected(not_available("add_preceding_invoice"));
}

std::string headline(const AddPrecedingInvoice &) {
  return "Add preceding invoice";
}

std::vector<action::Argument> arguments(const AddPrecedingInvoice &) {
  return {};
}

} // namespace tovik_commands::meta::add_preceding_invoice
