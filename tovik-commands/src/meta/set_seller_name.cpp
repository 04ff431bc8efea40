// Placeholder body of `set_seller_name`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_seller_name.hpp>

namespace tovik_commands::meta::set_seller_name {

std::string_view SetSellerName::label() { return {}; }
std::string_view SetSellerName::doc() { return {}; }
std::span<const std::string_view> SetSellerName::aliases() { return {}; }
std::span<const std::string_view> SetSellerName::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetSellerName &, Run &) {
  return std::unexpected(not_available("set_seller_name"));
}

std::string headline(const SetSellerName &) { return "Set seller name"; }

std::vector<action::Argument> arguments(const SetSellerName &) { return {}; }

} // namespace tovik_commands::meta::set_seller_name
