// Placeholder body of `remove_document_allowance`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_document_allowance.hpp>

namespace tovik_commands::meta::remove_document_allowance {

std::string_view RemoveDocumentAllowance::label() { return {}; }
std::string_view RemoveDocumentAllowance::doc() { return {}; }
std::span<const std::string_view> RemoveDocumentAllowance::aliases() {
  return {};
}
std::span<const std::string_view> RemoveDocumentAllowance::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const RemoveDocumentAllowance &, Run &) {
  return std::unexpected(not_available("remove_document_allowance"));
}

std::string headline(const RemoveDocumentAllowance &) {
  return "Remove document allowance";
}

std::vector<action::Argument> arguments(const RemoveDocumentAllowance &) {
  return {};
}

} // namespace tovik_commands::meta::remove_document_allowance
