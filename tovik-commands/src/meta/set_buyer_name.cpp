// Placeholder body of `set_buyer_name`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_buyer_name.hpp>

namespace tovik_commands::meta::set_buyer_name {

std::string_view SetBuyerName::label() { return {}; }
std::string_view SetBuyerName::doc() { return {}; }
std::span<const std::string_view> SetBuyerName::aliases() { return {}; }
std::span<const std::string_view> SetBuyerName::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetBuyerName &, Run &) {
  return std::unexpected(not_available("set_buyer_name"));
}

std::string headline(const SetBuyerName &) { return "Set buyer name"; }

std::vector<action::Argument> arguments(const SetBuyerName &) { return {}; }

} // namespace tovik_commands::meta::set_buyer_name
