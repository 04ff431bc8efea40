// Placeholder body of `set_exempt_from_vat`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_exempt_from_vat.hpp>

namespace tovik_commands::meta::set_exempt_from_vat {

std::string_view SetExemptFromVat::label() { return {}; }
std::string_view SetExemptFromVat::doc() { return {}; }
std::span<const std::string_view> SetExemptFromVat::aliases() { return {}; }
std::span<const std::string_view> SetExemptFromVat::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetExemptFromVat &, Run &) {
  return std::unexpected(not_available("set_exempt_from_vat"));
}

std::string headline(const SetExemptFromVat &) { return "Set exempt from vat"; }

std::vector<action::Argument> arguments(const SetExemptFromVat &) { return {}; }

} // namespace tovik_commands::meta::set_exempt_from_vat
