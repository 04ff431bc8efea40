// Placeholder body of `set_purchase_order_reference`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_purchase_order_reference.hpp>

namespace tovik_commands::meta::set_purchase_order_reference {

std::string_view SetPurchaseOrderReference::label() { return {}; }
std::string_view SetPurchaseOrderReference::doc() { return {}; }
std::span<const std::string_view> SetPurchaseOrderReference::aliases() {
  return {};
}
std::span<const std::string_view> SetPurchaseOrderReference::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const SetPurchaseOrderReference &, Run &) {
  return std::unexpected(not_available("set_purchase_order_reference"));
}

std::string headline(const SetPurchaseOrderReference &) {
  return "Set purchase order reference";
}

std::vector<action::Argument> arguments(const SetPurchaseOrderReference &) {
  return {};
}

} // namespace tovik_commands::meta::set_purchase_order_reference
