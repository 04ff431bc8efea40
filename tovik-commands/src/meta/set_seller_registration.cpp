// Placeholder body of `set_seller_registration`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_seller_registration.hpp>

namespace tovik_commands::meta::set_seller_registration {

std::string_view SetSellerRegistration::label() { return {}; }
std::string_view SetSellerRegistration::doc() { return {}; }
std::span<const std::string_view> SetSellerRegistration::aliases() {
  return {};
}
std::span<const std::string_view> SetSellerRegistration::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetSellerRegistration &, Run &) {
  return std::unexpected(not_available("set_seller_registration"));
}

std::string headline(const SetSellerRegistration &) {
  return "Set seller registration";
}

std::vector<action::Argument> arguments(const SetSellerRegistration &) {
  return {};
}

} // namespace tovik_commands::meta::set_seller_registration
