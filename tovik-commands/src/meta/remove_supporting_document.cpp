// Placeholder body of `remove_supporting_document`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_supporting_document.hpp>

namespace tovik_commands::meta::remove_supporting_document {

std::string_view RemoveSupportingDocument::label() { return {}; }
std::string_view RemoveSupportingDocument::doc() { return {}; }
std::span<const std::string_view> RemoveSupportingDocument::aliases() {
  return {};
}
std::span<const std::string_view> RemoveSupportingDocument::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const RemoveSupportingDocument &, Run &) {
  return std::unexpected(not_available("remove_supporting_document"));
}

std::string headline(const RemoveSupportingDocument &) {
  return "Remove supporting document";
}

std::vector<action::Argument> arguments(const RemoveSupportingDocument &) {
  return {};
}

} // namespace tovik_commands::meta::remove_supporting_document
