// Placeholder body of `set_delivery`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_delivery.hpp>

namespace tovik_commands::meta::set_delivery {

std::string_view SetDelivery::label() { return {}; }
std::string_view SetDelivery::doc() { return {}; }
std::span<const std::string_view> SetDelivery::aliases() { return {}; }
std::span<const std::string_view> SetDelivery::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetDelivery &, Run &) {
  return std::unexpected(not_available("set_delivery"));
}

std::string headline(const SetDelivery &) { return "Set delivery"; }

std::vector<action::Argument> arguments(const SetDelivery &) { return {}; }

} // namespace tovik_commands::meta::set_delivery
