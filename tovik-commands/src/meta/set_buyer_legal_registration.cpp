// Placeholder body of `set_buyer_legal_registration`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_buyer_legal_registration.hpp>

namespace tovik_commands::meta::set_buyer_legal_registration {

std::string_view SetBuyerLegalRegistration::label() { return {}; }
std::string_view SetBuyerLegalRegistration::doc() { return {}; }
std::span<const std::string_view> SetBuyerLegalRegistration::aliases() {
  return {};
}
std::span<const std::string_view> SetBuyerLegalRegistration::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const SetBuyerLegalRegistration &, Run &) {
  return std::unexpected(not_available("set_buyer_legal_registration"));
}

std::string headline(const SetBuyerLegalRegistration &) {
  return "Set buyer legal registration";
}

std::vector<action::Argument> arguments(const SetBuyerLegalRegistration &) {
  return {};
}

} // namespace tovik_commands::meta::set_buyer_legal_registration
