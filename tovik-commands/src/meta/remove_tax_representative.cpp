// Placeholder body of `remove_tax_representative`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_tax_representative.hpp>

namespace tovik_commands::meta::remove_tax_representative {

std::string_view RemoveTaxRepresentative::label() { return {}; }
std::string_view RemoveTaxRepresentative::doc() { return {}; }
std::span<const std::string_view> RemoveTaxRepresentative::aliases() {
  return {};
}
std::span<const std::string_view> RemoveTaxRepresentative::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const RemoveTaxRepresentative &, Run &) {
  return std::unexpected(not_available("remove_tax_representative"));
}

std::string headline(const RemoveTaxRepresentative &) {
  return "Remove tax representative";
}

std::vector<action::Argument> arguments(const RemoveTaxRepresentative &) {
  return {};
}

} // namespace tovik_commands::meta::remove_tax_representative
