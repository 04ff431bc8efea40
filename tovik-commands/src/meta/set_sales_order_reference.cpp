// Placeholder body of `set_sales_order_reference`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_sales_order_reference.hpp>

namespace tovik_commands::meta::set_sales_order_reference {

std::string_view SetSalesOrderReference::label() { return {}; }
std::string_view SetSalesOrderReference::doc() { return {}; }
std::span<const std::string_view> SetSalesOrderReference::aliases() {
  return {};
}
std::span<const std::string_view> SetSalesOrderReference::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetSalesOrderReference &, Run &) {
  return std::unexpected(not_available("set_sales_order_reference"));
}

std::string headline(const SetSalesOrderReference &) {
  return "Set sales order reference";
}

std::vector<action::Argument> arguments(const SetSalesOrderReference &) {
  return {};
}

} // namespace tovik_commands::meta::set_sales_order_reference
