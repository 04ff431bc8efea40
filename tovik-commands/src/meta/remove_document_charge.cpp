// Placeholder body of `remove_document_charge`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_document_charge.hpp>

namespace tovik_commands::meta::remove_document_charge {

std::string_view RemoveDocumentCharge::label() { return {}; }
std::string_view RemoveDocumentCharge::doc() { return {}; }
std::span<const std::string_view> RemoveDocumentCharge::aliases() { return {}; }
std::span<const std::string_view> RemoveDocumentCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveDocumentCharge &, Run &) {
  return std::unexpected(not_available("remove_document_charge"));
}

std::string headline(const RemoveDocumentCharge &) {
  return "Remove document charge";
}

std::vector<action::Argument> arguments(const RemoveDocumentCharge &) {
  return {};
}

} // namespace tovik_commands::meta::remove_document_charge
