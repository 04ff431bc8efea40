// Placeholder body of `remove_delivery`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_delivery.hpp>

namespace tovik_commands::meta::remove_delivery {

std::string_view RemoveDelivery::label() { return {}; }
std::string_view RemoveDelivery::doc() { return {}; }
std::span<const std::string_view> RemoveDelivery::aliases() { return {}; }
std::span<const std::string_view> RemoveDelivery::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveDelivery &, Run &) {
  return std::unexpected(not_available("remove_delivery"));
}

std::string headline(const RemoveDelivery &) { return "Remove delivery"; }

std::vector<action::Argument> arguments(const RemoveDelivery &) { return {}; }

} // namespace tovik_commands::meta::remove_delivery
