// Placeholder body of `set_line_buyer_item_id`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_buyer_item_id.hpp>

namespace tovik_commands::meta::set_line_buyer_item_id {

std::string_view SetLineBuyerItemId::label() { return {}; }
std::string_view SetLineBuyerItemId::doc() { return {}; }
std::span<const std::string_view> SetLineBuyerItemId::aliases() { return {}; }
std::span<const std::string_view> SetLineBuyerItemId::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineBuyerItemId &, Run &) {
  return std::unexpected(not_available("set_line_buyer_item_id"));
}

std::string headline(const SetLineBuyerItemId &) {
  return "Set line buyer item id";
}

std::vector<action::Argument> arguments(const SetLineBuyerItemId &) {
  return {};
}

} // namespace tovik_commands::meta::set_line_buyer_item_id
