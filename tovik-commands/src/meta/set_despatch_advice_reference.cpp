// Placeholder body of `set_despatch_advice_reference`: the record, its JSON
// form and its catalogue row are in place; the action itself is not written yet
// and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_despatch_advice_reference.hpp>

namespace tovik_commands::meta::set_despatch_advice_reference {

std::string_view SetDespatchAdviceReference::label() { return {}; }
std::string_view SetDespatchAdviceReference::doc() { return {}; }
std::span<const std::string_view> SetDespatchAdviceReference::aliases() {
  return {};
}
std::span<const std::string_view> SetDespatchAdviceReference::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const SetDespatchAdviceReference &,
                                     Run &) {
  return std::unexpected(not_available("set_despatch_advice_reference"));
}

std::string headline(const SetDespatchAdviceReference &) {
  return "Set despatch advice reference";
}

std::vector<action::Argument> arguments(const SetDespatchAdviceReference &) {
  return {};
}

} // namespace tovik_commands::meta::set_despatch_advice_reference
