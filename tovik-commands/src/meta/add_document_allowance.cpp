// Placeholder body of `add_document_allowance`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_document_allowance.hpp>

namespace tovik_commands::meta::add_document_allowance {

std::string_view AddDocumentAllowance::label() { return {}; }
std::string_view AddDocumentAllowance::doc() { return {}; }
std::span<const std::string_view> AddDocumentAllowance::aliases() { return {}; }
std::span<const std::string_view> AddDocumentAllowance::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddDocumentAllowance &, Run &) {
  return std::unexpected(not_available("add_document_allowance"));
}

std::string headline(const AddDocumentAllowance &) {
  return "Add document allowance";
}

std::vector<action::Argument> arguments(const AddDocumentAllowance &) {
  return {};
}

} // namespace tovik_commands::meta::add_document_allowance
