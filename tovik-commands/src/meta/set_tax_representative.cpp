// Placeholder body of `set_tax_representative`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_tax_representative.hpp>

namespace tovik_commands::meta::set_tax_representative {

std::string_view SetTaxRepresentative::label() { return {}; }
std::string_view SetTaxRepresentative::doc() { return {}; }
std::span<const std::string_view> SetTaxRepresentative::aliases() { return {}; }
std::span<const std::string_view> SetTaxRepresentative::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetTaxRepresentative &, Run &) {
  return std::unexpected(not_available("set_tax_representative"));
}

std::string headline(const SetTaxRepresentative &) {
  return "Set tax representative";
}

std::vector<action::Argument> arguments(const SetTaxRepresentative &) {
  return {};
}

} // namespace tovik_commands::meta::set_tax_representative
