// Placeholder body of `set_contract_reference`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_contract_reference.hpp>

namespace tovik_commands::meta::set_contract_reference {

std::string_view SetContractReference::label() { return {}; }
std::string_view SetContractReference::doc() { return {}; }
std::span<const std::string_view> SetContractReference::aliases() { return {}; }
std::span<const std::string_view> SetContractReference::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetContractReference &, Run &) {
  return std::unexpected(not_available("set_contract_reference"));
}

std::string headline(const SetContractReference &) {
  return "Set contract reference";
}

std::vector<action::Argument> arguments(const SetContractReference &) {
  return {};
}

} // namespace tovik_commands::meta::set_contract_reference
