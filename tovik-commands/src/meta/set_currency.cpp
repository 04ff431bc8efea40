// Placeholder body of `set_currency`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_currency.hpp>

namespace tovik_commands::meta::set_currency {

std::string_view SetCurrency::label() { return {}; }
std::string_view SetCurrency::doc() { return {}; }
std::span<const std::string_view> SetCurrency::aliases() { return {}; }
std::span<const std::string_view> SetCurrency::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetCurrency &, Run &) {
  return std::unexpected(not_available("set_currency"));
}

std::string headline(const SetCurrency &) { return "Set currency"; }

std::vector<action::Argument> arguments(const SetCurrency &) { return {}; }

} // namespace tovik_commands::meta::set_currency
