// Placeholder body of `set_line_standard_item_id`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_standard_item_id.hpp>

namespace tovik_commands::meta::set_line_standard_item_id {

std::string_view SetLineStandardItemId::label() { return {}; }
std::string_view SetLineStandardItemId::doc() { return {}; }
std::span<const std::string_view> SetLineStandardItemId::aliases() {
  return {};
}
std::span<const std::string_view> SetLineStandardItemId::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineStandardItemId &, Run &) {
  return std::unexpected(not_available("set_line_standard_item_id"));
}

std::string headline(const SetLineStandardItemId &) {
  return "Set line standard item id";
}

std::vector<action::Argument> arguments(const SetLineStandardItemId &) {
  return {};
}

} // namespace tovik_commands::meta::set_line_standard_item_id
