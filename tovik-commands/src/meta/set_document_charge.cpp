// Placeholder body of `set_document_charge`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_document_charge.hpp>

namespace tovik_commands::meta::set_document_charge {

std::string_view SetDocumentCharge::label() { return {}; }
std::string_view SetDocumentCharge::doc() { return {}; }
std::span<const std::string_view> SetDocumentCharge::aliases() { return {}; }
std::span<const std::string_view> SetDocumentCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetDocumentCharge &, Run &) {
  return std::unexpected(not_available("set_document_charge"));
}

std::string headline(const SetDocumentCharge &) {
  return "Set document charge";
}

std::vector<action::Argument> arguments(const SetDocumentCharge &) {
  return {};
}

} // namespace tovik_commands::meta::set_document_charge
