// Placeholder body of `set_line_quantity`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_quantity.hpp>

namespace tovik_commands::meta::set_line_quantity {

std::string_view SetLineQuantity::label() { return {}; }
std::string_view SetLineQuantity::doc() { return {}; }
std::span<const std::string_view> SetLineQuantity::aliases() { return {}; }
std::span<const std::string_view> SetLineQuantity::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineQuantity &, Run &) {
  return std::unexpected(not_available("set_line_quantity"));
}

std::string headline(const SetLineQuantity &) { return "Set line quantity"; }

std::vector<action::Argument> arguments(const SetLineQuantity &) { return {}; }

} // namespace tovik_commands::meta::set_line_quantity
