// Placeholder body of `recalculate_totals`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/recalculate_totals.hpp>

namespace tovik_commands::meta::recalculate_totals {

std::string_view RecalculateTotals::label() { return {}; }
std::string_view RecalculateTotals::doc() { return {}; }
std::span<const std::string_view> RecalculateTotals::aliases() { return {}; }
std::span<const std::string_view> RecalculateTotals::fixes() {
  static constexpr std::string_view FIXES[] = {
      "BR-12",    "BR-13",    "BR-14",    "BR-15",    "BR-45",
      "BR-46",    "BR-CO-10", "BR-CO-11", "BR-CO-12", "BR-CO-13",
      "BR-CO-14", "BR-CO-15", "BR-CO-16", "BR-CO-17"};
  return FIXES;
}

std::expected<void, MetaError> apply(const RecalculateTotals &, Run &) {
  return std::unexpected(not_available("recalculate_totals"));
}

std::string headline(const RecalculateTotals &) { return "Recalculate totals"; }

std::vector<action::Argument> arguments(const RecalculateTotals &) {
  return {};
}

} // namespace tovik_commands::meta::recalculate_totals
