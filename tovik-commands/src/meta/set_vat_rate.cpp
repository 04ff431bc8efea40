// Placeholder body of `set_vat_rate`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_vat_rate.hpp>

namespace tovik_commands::meta::set_vat_rate {

std::string_view SetVatRate::label() { return {}; }
std::string_view SetVatRate::doc() { return {}; }
std::span<const std::string_view> SetVatRate::aliases() { return {}; }
std::span<const std::string_view> SetVatRate::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetVatRate &, Run &) {
  return std::unexpected(not_available("set_vat_rate"));
}

std::string headline(const SetVatRate &) { return "Set vat rate"; }

std::vector<action::Argument> arguments(const SetVatRate &) { return {}; }

} // namespace tovik_commands::meta::set_vat_rate
