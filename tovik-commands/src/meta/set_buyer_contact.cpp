// Placeholder body of `set_buyer_contact`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_buyer_contact.hpp>

namespace tovik_commands::meta::set_buyer_contact {

std::string_view SetBuyerContact::label() { return {}; }
std::string_view SetBuyerContact::doc() { return {}; }
std::span<const std::string_view> SetBuyerContact::aliases() { return {}; }
std::span<const std::string_view> SetBuyerContact::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetBuyerContact &, Run &) {
  return std::unexpected(not_available("set_buyer_contact"));
}

std::string headline(const SetBuyerContact &) { return "Set buyer contact"; }

std::vector<action::Argument> arguments(const SetBuyerContact &) { return {}; }

} // namespace tovik_commands::meta::set_buyer_contact
