// Placeholder body of `set_seller_electronic_address`: the record, its JSON
// form and its catalogue row are in place; the action itself is not written yet
// and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_seller_electronic_address.hpp>

namespace tovik_commands::meta::set_seller_electronic_address {

std::string_view SetSellerElectronicAddress::label() { return {}; }
std::string_view SetSellerElectronicAddress::doc() { return {}; }
std::span<const std::string_view> SetSellerElectronicAddress::aliases() {
  return {};
}
std::span<const std::string_view> SetSellerElectronicAddress::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const SetSellerElectronicAddress &,
                                     Run &) {
  return std::unexpected(not_available("set_seller_electronic_address"));
}

std::string headline(const SetSellerElectronicAddress &) {
  return "Set seller electronic address";
}

std::vector<action::Argument> arguments(const SetSellerElectronicAddress &) {
  return {};
}

} // namespace tovik_commands::meta::set_seller_electronic_address
