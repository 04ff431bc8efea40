// Placeholder body of `set_line_order_reference`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_order_reference.hpp>

namespace tovik_commands::meta::set_line_order_reference {

std::string_view SetLineOrderReference::label() { return {}; }
std::string_view SetLineOrderReference::doc() { return {}; }
std::span<const std::string_view> SetLineOrderReference::aliases() {
  return {};
}
std::span<const std::string_view> SetLineOrderReference::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineOrderReference &, Run &) {
  return std::unexpected(not_available("set_line_order_reference"));
}

std::string headline(const SetLineOrderReference &) {
  return "Set line order reference";
}

std::vector<action::Argument> arguments(const SetLineOrderReference &) {
  return {};
}

} // namespace tovik_commands::meta::set_line_order_reference
