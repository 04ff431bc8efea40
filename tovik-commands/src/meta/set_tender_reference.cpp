// Placeholder body of `set_tender_reference`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_tender_reference.hpp>

namespace tovik_commands::meta::set_tender_reference {

std::string_view SetTenderReference::label() { return {}; }
std::string_view SetTenderReference::doc() { return {}; }
std::span<const std::string_view> SetTenderReference::aliases() { return {}; }
std::span<const std::string_view> SetTenderReference::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetTenderReference &, Run &) {
  return std::unexpected(not_available("set_tender_reference"));
}

std::string headline(const SetTenderReference &) {
  return "Set tender reference";
}

std::vector<action::Argument> arguments(const SetTenderReference &) {
  return {};
}

} // namespace tovik_commands::meta::set_tender_reference
