// Placeholder body of `set_vat_accounting_currency`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_vat_accounting_currency.hpp>

namespace tovik_commands::meta::set_vat_accounting_currency {

std::string_view SetVatAccountingCurrency::label() { return {}; }
std::string_view SetVatAccountingCurrency::doc() { return {}; }
std::span<const std::string_view> SetVatAccountingCurrency::aliases() {
  return {};
}
std::span<const std::string_view> SetVatAccountingCurrency::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const SetVatAccountingCurrency &, Run &) {
  return std::unexpected(not_available("set_vat_accounting_currency"));
}

std::string headline(const SetVatAccountingCurrency &) {
  return "Set vat accounting currency";
}

std::vector<action::Argument> arguments(const SetVatAccountingCurrency &) {
  return {};
}

} // namespace tovik_commands::meta::set_vat_accounting_currency
