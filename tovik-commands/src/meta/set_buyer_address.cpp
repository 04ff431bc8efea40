// Placeholder body of `set_buyer_address`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_buyer_address.hpp>

namespace tovik_commands::meta::set_buyer_address {

std::string_view SetBuyerAddress::label() { return {}; }
std::string_view SetBuyerAddress::doc() { return {}; }
std::span<const std::string_view> SetBuyerAddress::aliases() { return {}; }
std::span<const std::string_view> SetBuyerAddress::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetBuyerAddress &, Run &) {
  return std::unexpected(not_available("set_buyer_address"));
}

std::string headline(const SetBuyerAddress &) { return "Set buyer address"; }

std::vector<action::Argument> arguments(const SetBuyerAddress &) { return {}; }

} // namespace tovik_commands::meta::set_buyer_address
