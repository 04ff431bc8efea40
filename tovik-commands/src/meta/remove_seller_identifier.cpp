// Placeholder body of `remove_seller_identifier`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_seller_identifier.hpp>

namespace tovik_commands::meta::remove_seller_identifier {

std::string_view RemoveSellerIdentifier::label() { return {}; }
std::string_view RemoveSellerIdentifier::doc() { return {}; }
std::span<const std::string_view> RemoveSellerIdentifier::aliases() {
  return {};
}
std::span<const std::string_view> RemoveSellerIdentifier::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveSellerIdentifier &, Run &) {
  return std::unexpected(not_available("remove_seller_identifier"));
}

std::string headline(const RemoveSellerIdentifier &) {
  return "Remove seller identifier";
}

std::vector<action::Argument> arguments(const RemoveSellerIdentifier &) {
  return {};
}

} // namespace tovik_commands::meta::remove_seller_identifier
