// Placeholder body of `set_intra_community_supply`: the record, its JSON form
// and its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_intra_community_supply.hpp>

namespace tovik_commands::meta::set_intra_community_supply {

std::string_view SetIntraCommunitySupply::label() { return {}; }
std::string_view SetIntraCommunitySupply::doc() { return {}; }
std::span<const std::string_view> SetIntraCommunitySupply::aliases() {
  return {};
}
std::span<const std::string_view> SetIntraCommunitySupply::fixes() {
  return {};
}

std::expected<void, MetaError> apply(const SetIntraCommunitySupply &, Run &) {
  return std::unexpected(not_available("set_intra_community_supply"));
}

std::string headline(const SetIntraCommunitySupply &) {
  return "Set intra community supply";
}

std::vector<action::Argument> arguments(const SetIntraCommunitySupply &) {
  return {};
}

} // namespace tovik_commands::meta::set_intra_community_supply
