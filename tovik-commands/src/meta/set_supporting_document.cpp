// Placeholder body of `set_supporting_document`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_supporting_document.hpp>

namespace tovik_commands::meta::set_supporting_document {

std::string_view SetSupportingDocument::label() { return {}; }
std::string_view SetSupportingDocument::doc() { return {}; }
std::span<const std::string_view> SetSupportingDocument::aliases() {
  return {};
}
std::span<const std::string_view> SetSupportingDocument::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetSupportingDocument &, Run &) {
  return std::unexpected(not_available("set_supporting_document"));
}

std::string headline(const SetSupportingDocument &) {
  return "Set supporting document";
}

std::vector<action::Argument> arguments(const SetSupportingDocument &) {
  return {};
}

} // namespace tovik_commands::meta::set_supporting_document
