// Placeholder body of `set_payment_means`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_payment_means.hpp>

namespace tovik_commands::meta::set_payment_means {

std::string_view SetPaymentMeans::label() { return {}; }
std::string_view SetPaymentMeans::doc() { return {}; }
std::span<const std::string_view> SetPaymentMeans::aliases() { return {}; }
std::span<const std::string_view> SetPaymentMeans::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetPaymentMeans &, Run &) {
  return std::unexpected(not_available("set_payment_means"));
}

std::string headline(const SetPaymentMeans &) { return "Set payment means"; }

std::vector<action::Argument> arguments(const SetPaymentMeans &) { return {}; }

} // namespace tovik_commands::meta::set_payment_means
