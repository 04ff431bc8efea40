// Placeholder body of `add_document_charge`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_document_charge.hpp>

namespace tovik_commands::meta::add_document_charge {

std::string_view AddDocumentCharge::label() { return {}; }
std::string_view AddDocumentCharge::doc() { return {}; }
std::span<const std::string_view> AddDocumentCharge::aliases() { return {}; }
std::span<const std::string_view> AddDocumentCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddDocumentCharge &, Run &) {
  return std::unexpected(not_available("add_document_charge"));
}

std::string headline(const AddDocumentCharge &) {
  return "Add document charge";
}

std::vector<action::Argument> arguments(const AddDocumentCharge &) {
  return {};
}

} // namespace tovik_commands::meta::add_document_charge
