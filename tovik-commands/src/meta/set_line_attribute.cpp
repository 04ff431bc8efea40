// Placeholder body of `set_line_attribute`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_attribute.hpp>

namespace tovik_commands::meta::set_line_attribute {

std::string_view SetLineAttribute::label() { return {}; }
std::string_view SetLineAttribute::doc() { return {}; }
std::span<const std::string_view> SetLineAttribute::aliases() { return {}; }
std::span<const std::string_view> SetLineAttribute::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineAttribute &, Run &) {
  return std::unexpected(not_available("set_line_attribute"));
}

std::string headline(const SetLineAttribute &) { return "Set line attribute"; }

std::vector<action::Argument> arguments(const SetLineAttribute &) { return {}; }

} // namespace tovik_commands::meta::set_line_attribute
