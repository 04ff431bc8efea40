// Placeholder body of `set_buyer_electronic_address`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_buyer_electronic_address.hpp>

namespace tovik_commands::meta::set_buyer_electronic_address {

std::string_view SetBuyerElectronicAddress::label() { return {}; }
std::string_view SetBuyerElectronicAddress::doc() { return {}; }
std::span<const std::string_view> SetBuyerElectronicAddress::aliases() {
  return {};
}
std::span<const std::string_view> SetBuyerElectronicAddress::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const SetBuyerElectronicAddress &, Run &) {
  return std::unexpected(not_available("set_buyer_electronic_address"));
}

std::string headline(const SetBuyerElectronicAddress &) {
  return "Set buyer electronic address";
}

std::vector<action::Argument> arguments(const SetBuyerElectronicAddress &) {
  return {};
}

} // namespace tovik_commands::meta::set_buyer_electronic_address
