// Placeholder body of `set_accounting_reference`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_accounting_reference.hpp>

namespace tovik_commands::meta::set_accounting_reference {

std::string_view SetAccountingReference::label() { return {}; }
std::string_view SetAccountingReference::doc() { return {}; }
std::span<const std::string_view> SetAccountingReference::aliases() {
  return {};
}
std::span<const std::string_view> SetAccountingReference::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetAccountingReference &, Run &) {
  return std::unexpected(not_available("set_accounting_reference"));
}

std::string headline(const SetAccountingReference &) {
  return "Set accounting reference";
}

std::vector<action::Argument> arguments(const SetAccountingReference &) {
  return {};
}

} // namespace tovik_commands::meta::set_accounting_reference
