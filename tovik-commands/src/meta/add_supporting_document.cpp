// Placeholder body of `add_supporting_document`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_supporting_document.hpp>

namespace tovik_commands::meta::add_supporting_document {

std::string_view AddSupportingDocument::label() { return {}; }
std::string_view AddSupportingDocument::doc() { return {}; }
std::span<const std::string_view> AddSupportingDocument::aliases() {
  return {};
}
std::span<const std::string_view> AddSupportingDocument::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddSupportingDocument &, Run &) {
  return std::unexpected(not_available("add_supporting_document"));
}

std::string headline(const AddSupportingDocument &) {
  return "Add supporting document";
}

std::vector<action::Argument> arguments(const AddSupportingDocument &) {
  return {};
}

} // namespace tovik_commands::meta::add_supporting_document
