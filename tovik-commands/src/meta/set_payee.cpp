// Placeholder body of `set_payee`: the record, its JSON form and its catalogue
// row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_payee.hpp>

namespace tovik_commands::meta::set_payee {

std::string_view SetPayee::label() { return {}; }
std::string_view SetPayee::doc() { return {}; }
std::span<const std::string_view> SetPayee::aliases() { return {}; }
std::span<const std::string_view> SetPayee::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetPayee &, Run &) {
  return std::unexpected(not_available("set_payee"));
}

std::string headline(const SetPayee &) { return "Set payee"; }

std::vector<action::Argument> arguments(const SetPayee &) { return {}; }

} // namespace tovik_commands::meta::set_payee
