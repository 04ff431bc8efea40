// Placeholder body of `remove_payment_card`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_payment_card.hpp>

namespace tovik_commands::meta::remove_payment_card {

std::string_view RemovePaymentCard::label() { return {}; }
std::string_view RemovePaymentCard::doc() { return {}; }
std::span<const std::string_view> RemovePaymentCard::aliases() { return {}; }
std::span<const std::string_view> RemovePaymentCard::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemovePaymentCard &, Run &) {
  return std::unexpected(not_available("remove_payment_card"));
}

std::string headline(const RemovePaymentCard &) {
  return "Remove payment card";
}

std::vector<action::Argument> arguments(const RemovePaymentCard &) {
  return {};
}

} // namespace tovik_commands::meta::remove_payment_card
