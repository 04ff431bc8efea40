// Placeholder body of `set_receiving_advice_reference`: the record, its JSON
// form and its catalogue row are in place; the action itself is not written yet
// and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_receiving_advice_reference.hpp>

namespace tovik_commands::meta::set_receiving_advice_reference {

std::string_view SetReceivingAdviceReference::label() { return {}; }
std::string_view SetReceivingAdviceReference::doc() { return {}; }
std::span<const std::string_view> SetReceivingAdviceReference::aliases() {
  return {};
}
std::span<const std::string_view> SetReceivingAdviceReference::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const SetReceivingAdviceReference &,
                                     Run &) {
  return std::unexpected(not_available("set_receiving_advice_reference"));
}

std::string headline(const SetReceivingAdviceReference &) {
  return "Set receiving advice reference";
}

std::vector<action::Argument> arguments(const SetReceivingAdviceReference &) {
  return {};
}

} // namespace tovik_commands::meta::set_receiving_advice_reference
