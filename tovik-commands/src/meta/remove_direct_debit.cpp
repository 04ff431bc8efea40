// Placeholder body of `remove_direct_debit`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_direct_debit.hpp>

namespace tovik_commands::meta::remove_direct_debit {

std::string_view RemoveDirectDebit::label() { return {}; }
std::string_view RemoveDirectDebit::doc() { return {}; }
std::span<const std::string_view> RemoveDirectDebit::aliases() { return {}; }
std::span<const std::string_view> RemoveDirectDebit::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveDirectDebit &, Run &) {
  return std::unexpected(not_available("remove_direct_debit"));
}

std::string headline(const RemoveDirectDebit &) {
  return "Remove direct debit";
}

std::vector<action::Argument> arguments(const RemoveDirectDebit &) {
  return {};
}

} // namespace tovik_commands::meta::remove_direct_debit
