// Placeholder body of `set_line_accounting_reference`: the record, its JSON
// form and its catalogue row are in place; the action itself is not written yet
// and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_accounting_reference.hpp>

namespace tovik_commands::meta::set_line_accounting_reference {

std::string_view SetLineAccountingReference::label() { return {}; }
std::string_view SetLineAccountingReference::doc() { return {}; }
std::span<const std::string_view> SetLineAccountingReference::aliases() {
  return {};
}
std::span<const std::string_view> SetLineAccountingReference::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const SetLineAccountingReference &,
                                     Run &) {
  return std::unexpected(not_available("set_line_accounting_reference"));
}

std::string headline(const SetLineAccountingReference &) {
  return "Set line accounting reference";
}

std::vector<action::Argument> arguments(const SetLineAccountingReference &) {
  return {};
}

} // namespace tovik_commands::meta::set_line_accounting_reference
