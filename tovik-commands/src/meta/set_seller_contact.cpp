// Placeholder body of `set_seller_contact`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_seller_contact.hpp>

namespace tovik_commands::meta::set_seller_contact {

std::string_view SetSellerContact::label() { return {}; }
std::string_view SetSellerContact::doc() { return {}; }
std::span<const std::string_view> SetSellerContact::aliases() { return {}; }
std::span<const std::string_view> SetSellerContact::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetSellerContact &, Run &) {
  return std::unexpected(not_available("set_seller_contact"));
}

std::string headline(const SetSellerContact &) { return "Set seller contact"; }

std::vector<action::Argument> arguments(const SetSellerContact &) { return {}; }

} // namespace tovik_commands::meta::set_seller_contact
