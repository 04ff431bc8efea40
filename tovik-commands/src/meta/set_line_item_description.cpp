// Placeholder body of `set_line_item_description`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_item_description.hpp>

namespace tovik_commands::meta::set_line_item_description {

std::string_view SetLineItemDescription::label() { return {}; }
std::string_view SetLineItemDescription::doc() { return {}; }
std::span<const std::string_view> SetLineItemDescription::aliases() {
  return {};
}
std::span<const std::string_view> SetLineItemDescription::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineItemDescription &, Run &) {
  return std::unexpected(not_available("set_line_item_description"));
}

std::string headline(const SetLineItemDescription &) {
  return "Set line item description";
}

std::vector<action::Argument> arguments(const SetLineItemDescription &) {
  return {};
}

} // namespace tovik_commands::meta::set_line_item_description
