// Placeholder body of `add_line_attribute`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_line_attribute.hpp>

namespace tovik_commands::meta::add_line_attribute {

std::string_view AddLineAttribute::label() { return {}; }
std::string_view AddLineAttribute::doc() { return {}; }
std::span<const std::string_view> AddLineAttribute::aliases() { return {}; }
std::span<const std::string_view> AddLineAttribute::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddLineAttribute &, Run &) {
  return std::unexpected(not_available("add_line_attribute"));
}

std::string headline(const AddLineAttribute &) { return "Add line attribute"; }

std::vector<action::Argument> arguments(const AddLineAttribute &) { return {}; }

} // namespace tovik_commands::meta::add_line_attribute
