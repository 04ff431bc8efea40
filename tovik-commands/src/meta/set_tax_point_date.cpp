// Placeholder body of `set_tax_point_date`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_tax_point_date.hpp>

namespace tovik_commands::meta::set_tax_point_date {

std::string_view SetTaxPointDate::label() { return {}; }
std::string_view SetTaxPointDate::doc() { return {}; }
std::span<const std::string_view> SetTaxPointDate::aliases() { return {}; }
std::span<const std::string_view> SetTaxPointDate::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetTaxPointDate &, Run &) {
  return std::unexpected(not_available("set_tax_point_date"));
}

std::string headline(const SetTaxPointDate &) { return "Set tax point date"; }

std::vector<action::Argument> arguments(const SetTaxPointDate &) { return {}; }

} // namespace tovik_commands::meta::set_tax_point_date
