// Placeholder body of `set_seller_address`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_seller_address.hpp>

namespace tovik_commands::meta::set_seller_address {

std::string_view SetSellerAddress::label() { return {}; }
std::string_view SetSellerAddress::doc() { return {}; }
std::span<const std::string_view> SetSellerAddress::aliases() { return {}; }
std::span<const std::string_view> SetSellerAddress::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetSellerAddress &, Run &) {
  return std::unexpected(not_available("set_seller_address"));
}

std::string headline(const SetSellerAddress &) { return "Set seller address"; }

std::vector<action::Argument> arguments(const SetSellerAddress &) { return {}; }

} // namespace tovik_commands::meta::set_seller_address
