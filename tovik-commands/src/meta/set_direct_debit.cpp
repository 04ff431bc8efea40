// Placeholder body of `set_direct_debit`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_direct_debit.hpp>

namespace tovik_commands::meta::set_direct_debit {

std::string_view SetDirectDebit::label() { return {}; }
std::string_view SetDirectDebit::doc() { return {}; }
std::span<const std::string_view> SetDirectDebit::aliases() { return {}; }
std::span<const std::string_view> SetDirectDebit::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetDirectDebit &, Run &) {
  return std::unexpected(not_available("set_direct_debit"));
}

std::string headline(const SetDirectDebit &) { return "Set direct debit"; }

std::vector<action::Argument> arguments(const SetDirectDebit &) { return {}; }

} // namespace tovik_commands::meta::set_direct_debit
