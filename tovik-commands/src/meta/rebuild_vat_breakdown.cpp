// Placeholder body of `rebuild_vat_breakdown`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/rebuild_vat_breakdown.hpp>

namespace tovik_commands::meta::rebuild_vat_breakdown {

std::string_view RebuildVatBreakdown::label() { return {}; }
std::string_view RebuildVatBreakdown::doc() { return {}; }
std::span<const std::string_view> RebuildVatBreakdown::aliases() { return {}; }
std::span<const std::string_view> RebuildVatBreakdown::fixes() {
  static constexpr std::string_view FIXES[] = {
      "BR-CO-18", "BR-S-08", "BR-Z-08", "BR-E-08",  "BR-AE-08",
      "BR-IC-08", "BR-G-08", "BR-O-08", "BR-AF-08", "BR-AG-08"};
  return FIXES;
}

std::expected<void, MetaError> apply(const RebuildVatBreakdown &, Run &) {
  return std::unexpected(not_available("rebuild_vat_breakdown"));
}

std::string headline(const RebuildVatBreakdown &) {
  return "Rebuild vat breakdown";
}

std::vector<action::Argument> arguments(const RebuildVatBreakdown &) {
  return {};
}

} // namespace tovik_commands::meta::rebuild_vat_breakdown
