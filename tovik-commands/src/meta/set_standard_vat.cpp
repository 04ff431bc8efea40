// Placeholder body of `set_standard_vat`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_standard_vat.hpp>

namespace tovik_commands::meta::set_standard_vat {

std::string_view SetStandardVat::label() { return {}; }
std::string_view SetStandardVat::doc() { return {}; }
std::span<const std::string_view> SetStandardVat::aliases() { return {}; }
std::span<const std::string_view> SetStandardVat::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetStandardVat &, Run &) {
  return std::unexpected(not_available("set_standard_vat"));
}

std::string headline(const SetStandardVat &) { return "Set standard vat"; }

std::vector<action::Argument> arguments(const SetStandardVat &) { return {}; }

} // namespace tovik_commands::meta::set_standard_vat
