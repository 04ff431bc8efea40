// Placeholder body of `set_document_allowance`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_document_allowance.hpp>

namespace tovik_commands::meta::set_document_allowance {

std::string_view SetDocumentAllowance::label() { return {}; }
std::string_view SetDocumentAllowance::doc() { return {}; }
std::span<const std::string_view> SetDocumentAllowance::aliases() { return {}; }
std::span<const std::string_view> SetDocumentAllowance::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetDocumentAllowance &, Run &) {
  return std::unexpected(not_available("set_document_allowance"));
}

std::string headline(const SetDocumentAllowance &) {
  return "Set document allowance";
}

std::vector<action::Argument> arguments(const SetDocumentAllowance &) {
  return {};
}

} // namespace tovik_commands::meta::set_document_allowance
