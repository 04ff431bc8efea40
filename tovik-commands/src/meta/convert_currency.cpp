// Placeholder body of `convert_currency`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/convert_currency.hpp>

namespace tovik_commands::meta::convert_currency {

std::string_view ConvertCurrency::label() { return {}; }
std::string_view ConvertCurrency::doc() { return {}; }
std::span<const std::string_view> ConvertCurrency::aliases() { return {}; }
std::span<const std::string_view> ConvertCurrency::fixes() { return {}; }

std::expected<void, MetaError> apply(const ConvertCurrency &, Run &) {
  return std::unexpected(not_available("convert_currency"));
}

std::string headline(const ConvertCurrency &) { return "Convert currency"; }

std::vector<action::Argument> arguments(const ConvertCurrency &) { return {}; }

} // namespace tovik_commands::meta::convert_currency
