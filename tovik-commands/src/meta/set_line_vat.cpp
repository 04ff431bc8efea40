// Placeholder body of `set_line_vat`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_vat.hpp>

namespace tovik_commands::meta::set_line_vat {

std::string_view SetLineVat::label() { return {}; }
std::string_view SetLineVat::doc() { return {}; }
std::span<const std::string_view> SetLineVat::aliases() { return {}; }
std::span<const std::string_view> SetLineVat::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineVat &, Run &) {
  return std::unexpected(not_available("set_line_vat"));
}

std::string headline(const SetLineVat &) { return "Set line vat"; }

std::vector<action::Argument> arguments(const SetLineVat &) { return {}; }

} // namespace tovik_commands::meta::set_line_vat
