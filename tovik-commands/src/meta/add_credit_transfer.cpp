// Placeholder body of `add_credit_transfer`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_credit_transfer.hpp>

namespace tovik_commands::meta::add_credit_transfer {

std::string_view AddCreditTransfer::label() { return {}; }
std::string_view AddCreditTransfer::doc() { return {}; }
std::span<const std::string_view> AddCreditTransfer::aliases() { return {}; }
std::span<const std::string_view> AddCreditTransfer::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddCreditTransfer &, Run &) {
  return std::unexpected(not_available("add_credit_transfer"));
}

std::string headline(const AddCreditTransfer &) {
  return "Add credit transfer";
}

std::vector<action::Argument> arguments(const AddCreditTransfer &) {
  return {};
}

} // namespace tovik_commands::meta::add_credit_transfer
