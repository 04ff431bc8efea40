// Placeholder body of `set_line_item_name`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_item_name.hpp>

namespace tovik_commands::meta::set_line_item_name {

std::string_view SetLineItemName::label() { return {}; }
std::string_view SetLineItemName::doc() { return {}; }
std::span<const std::string_view> SetLineItemName::aliases() { return {}; }
std::span<const std::string_view> SetLineItemName::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineItemName &, Run &) {
  return std::unexpected(not_available("set_line_item_name"));
}

std::string headline(const SetLineItemName &) { return "Set line item name"; }

std::vector<action::Argument> arguments(const SetLineItemName &) { return {}; }

} // namespace tovik_commands::meta::set_line_item_name
