// Placeholder body of `set_vat_accounting_amount`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_vat_accounting_amount.hpp>

namespace tovik_commands::meta::set_vat_accounting_amount {

std::string_view SetVatAccountingAmount::label() { return {}; }
std::string_view SetVatAccountingAmount::doc() { return {}; }
std::span<const std::string_view> SetVatAccountingAmount::aliases() {
  return {};
}
std::span<const std::string_view> SetVatAccountingAmount::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetVatAccountingAmount &, Run &) {
  return std::unexpected(not_available("set_vat_accounting_amount"));
}

std::string headline(const SetVatAccountingAmount &) {
  return "Set vat accounting amount";
}

std::vector<action::Argument> arguments(const SetVatAccountingAmount &) {
  return {};
}

} // namespace tovik_commands::meta::set_vat_accounting_amount
