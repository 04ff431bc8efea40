// Placeholder body of `set_invoiced_object`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_invoiced_object.hpp>

namespace tovik_commands::meta::set_invoiced_object {

std::string_view SetInvoicedObject::label() { return {}; }
std::string_view SetInvoicedObject::doc() { return {}; }
std::span<const std::string_view> SetInvoicedObject::aliases() { return {}; }
std::span<const std::string_view> SetInvoicedObject::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetInvoicedObject &, Run &) {
  return std::unexpected(not_available("set_invoiced_object"));
}

std::string headline(const SetInvoicedObject &) {
  return "Set invoiced object";
}

std::vector<action::Argument> arguments(const SetInvoicedObject &) {
  return {};
}

} // namespace tovik_commands::meta::set_invoiced_object
