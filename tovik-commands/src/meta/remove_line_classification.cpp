// Placeholder body of `remove_line_classification`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_line_classification.hpp>

namespace tovik_commands::meta::remove_line_classification {

std::string_view RemoveLineClassification::label() { return {}; }
std::string_view RemoveLineClassification::doc() { return {}; }
std::span<const std::string_view> RemoveLineClassification::aliases() {
  return {};
}
std::span<const std::string_view> RemoveLineClassification::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const RemoveLineClassification &, Run &) {
  return std::unexpected(not_available("remove_line_classification"));
}

std::string headline(const RemoveLineClassification &) {
  return "Remove line classification";
}

std::vector<action::Argument> arguments(const RemoveLineClassification &) {
  return {};
}

} // namespace tovik_commands::meta::remove_line_classification
