// Placeholder body of `set_line_origin_country`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_origin_country.hpp>

namespace tovik_commands::meta::set_line_origin_country {

std::string_view SetLineOriginCountry::label() { return {}; }
std::string_view SetLineOriginCountry::doc() { return {}; }
std::span<const std::string_view> SetLineOriginCountry::aliases() { return {}; }
std::span<const std::string_view> SetLineOriginCountry::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineOriginCountry &, Run &) {
  return std::unexpected(not_available("set_line_origin_country"));
}

std::string headline(const SetLineOriginCountry &) {
  return "Set line origin country";
}

std::vector<action::Argument> arguments(const SetLineOriginCountry &) {
  return {};
}

} // namespace tovik_commands::meta::set_line_origin_country
