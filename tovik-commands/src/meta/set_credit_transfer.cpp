// Placeholder body of `set_credit_transfer`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_credit_transfer.hpp>

namespace tovik_commands::meta::set_credit_transfer {

std::string_view SetCreditTransfer::label() { return {}; }
std::string_view SetCreditTransfer::doc() { return {}; }
std::span<const std::string_view> SetCreditTransfer::aliases() { return {}; }
std::span<const std::string_view> SetCreditTransfer::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetCreditTransfer &, Run &) {
  return std::unexpected(not_available("set_credit_transfer"));
}

std::string headline(const SetCreditTransfer &) {
  return "Set credit transfer";
}

std::vector<action::Argument> arguments(const SetCreditTransfer &) {
  return {};
}

} // namespace tovik_commands::meta::set_credit_transfer
