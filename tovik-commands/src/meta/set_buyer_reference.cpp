// Placeholder body of `set_buyer_reference`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_buyer_reference.hpp>

namespace tovik_commands::meta::set_buyer_reference {

std::string_view SetBuyerReference::label() { return {}; }
std::string_view SetBuyerReference::doc() { return {}; }
std::span<const std::string_view> SetBuyerReference::aliases() { return {}; }
std::span<const std::string_view> SetBuyerReference::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetBuyerReference &, Run &) {
  return std::unexpected(not_available("set_buyer_reference"));
}

std::string headline(const SetBuyerReference &) {
  return "Set buyer reference";
}

std::vector<action::Argument> arguments(const SetBuyerReference &) {
  return {};
}

} // namespace tovik_commands::meta::set_buyer_reference
