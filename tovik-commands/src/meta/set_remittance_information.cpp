// Placeholder body of `set_remittance_information`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_remittance_information.hpp>

namespace tovik_commands::meta::set_remittance_information {

std::string_view SetRemittanceInformation::label() { return {}; }
std::string_view SetRemittanceInformation::doc() { return {}; }
std::span<const std::string_view> SetRemittanceInformation::aliases() {
  return {};
}
std::span<const std::string_view> SetRemittanceInformation::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const SetRemittanceInformation &, Run &) {
  return std::unexpected(not_available("set_remittance_information"));
}

std::string headline(const SetRemittanceInformation &) {
  return "Set remittance information";
}

std::vector<action::Argument> arguments(const SetRemittanceInformation &) {
  return {};
}

} // namespace tovik_commands::meta::set_remittance_information
