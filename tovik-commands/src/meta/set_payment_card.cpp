// Placeholder body of `set_payment_card`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_payment_card.hpp>

namespace tovik_commands::meta::set_payment_card {

std::string_view SetPaymentCard::label() { return {}; }
std::string_view SetPaymentCard::doc() { return {}; }
std::span<const std::string_view> SetPaymentCard::aliases() { return {}; }
std::span<const std::string_view> SetPaymentCard::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetPaymentCard &, Run &) {
  return std::unexpected(not_available("set_payment_card"));
}

std::string headline(const SetPaymentCard &) { return "Set payment card"; }

std::vector<action::Argument> arguments(const SetPaymentCard &) { return {}; }

} // namespace tovik_commands::meta::set_payment_card
