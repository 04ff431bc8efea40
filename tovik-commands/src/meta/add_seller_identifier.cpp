// Placeholder body of `add_seller_identifier`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_seller_identifier.hpp>

namespace tovik_commands::meta::add_seller_identifier {

std::string_view AddSellerIdentifier::label() { return {}; }
std::string_view AddSellerIdentifier::doc() { return {}; }
std::span<const std::string_view> AddSellerIdentifier::aliases() { return {}; }
std::span<const std::string_view> AddSellerIdentifier::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddSellerIdentifier &, Run &) {
  return std::unexpected(not_available("add_seller_identifier"));
}

std::string headline(const AddSellerIdentifier &) {
  return "Add seller identifier";
}

std::vector<action::Argument> arguments(const AddSellerIdentifier &) {
  return {};
}

} // namespace tovik_commands::meta::add_seller_identifier
