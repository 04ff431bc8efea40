// Placeholder body of `remove_payee`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_payee.hpp>

namespace tovik_commands::meta::remove_payee {

std::string_view RemovePayee::label() { return {}; }
std::string_view RemovePayee::doc() { return {}; }
std::span<const std::string_view> RemovePayee::aliases() { return {}; }
std::span<const std::string_view> RemovePayee::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemovePayee &, Run &) {
  return std::unexpected(not_available("remove_payee"));
}

std::string headline(const RemovePayee &) { return "Remove payee"; }

std::vector<action::Argument> arguments(const RemovePayee &) { return {}; }

} // namespace tovik_commands::meta::remove_payee
