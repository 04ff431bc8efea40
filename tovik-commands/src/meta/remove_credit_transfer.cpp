// Placeholder body of `remove_credit_transfer`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_credit_transfer.hpp>

namespace tovik_commands::meta::remove_credit_transfer {

std::string_view RemoveCreditTransfer::label() { return {}; }
std::string_view RemoveCreditTransfer::doc() { return {}; }
std::span<const std::string_view> RemoveCreditTransfer::aliases() { return {}; }
std::span<const std::string_view> RemoveCreditTransfer::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveCreditTransfer &, Run &) {
  return std::unexpected(not_available("remove_credit_transfer"));
}

std::string headline(const RemoveCreditTransfer &) {
  return "Remove credit transfer";
}

std::vector<action::Argument> arguments(const RemoveCreditTransfer &) {
  return {};
}

} // namespace tovik_commands::meta::remove_credit_transfer
