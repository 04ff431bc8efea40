// Placeholder body of `set_line_seller_item_id`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_seller_item_id.hpp>

namespace tovik_commands::meta::set_line_seller_item_id {

std::string_view SetLineSellerItemId::label() { return {}; }
std::string_view SetLineSellerItemId::doc() { return {}; }
std::span<const std::string_view> SetLineSellerItemId::aliases() { return {}; }
std::span<const std::string_view> SetLineSellerItemId::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineSellerItemId &, Run &) {
  return std::unexpected(not_available("set_line_seller_item_id"));
}

std::string headline(const SetLineSellerItemId &) {
  return "Set line seller item id";
}

std::vector<action::Argument> arguments(const SetLineSellerItemId &) {
  return {};
}

} // namespace tovik_commands::meta::set_line_seller_item_id
