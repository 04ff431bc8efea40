// Placeholder body of `set_buyer_identifier`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_buyer_identifier.hpp>

namespace tovik_commands::meta::set_buyer_identifier {

std::string_view SetBuyerIdentifier::label() { return {}; }
std::string_view SetBuyerIdentifier::doc() { return {}; }
std::span<const std::string_view> SetBuyerIdentifier::aliases() { return {}; }
std::span<const std::string_view> SetBuyerIdentifier::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetBuyerIdentifier &, Run &) {
  return std::unexpected(not_available("set_buyer_identifier"));
}

std::string headline(const SetBuyerIdentifier &) {
  return "Set buyer identifier";
}

std::vector<action::Argument> arguments(const SetBuyerIdentifier &) {
  return {};
}

} // namespace tovik_commands::meta::set_buyer_identifier
