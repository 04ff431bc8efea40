// `recalculate_totals`: writes nothing itself; the pipeline's recalculation
// after it brings every derived total in line.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/totals/recalculate_totals.hpp>

namespace tovik_commands::meta::recalculate_totals {

namespace {
constexpr std::string_view ALIASES[] = {"recalculate totals", "fix the totals",
                                        "sums do not add up", "total"};
constexpr std::string_view FIXES[] = {"BR-12",    "BR-13",    "BR-14",    "BR-15",    "BR-45",
                                      "BR-46",    "BR-CO-10", "BR-CO-11", "BR-CO-12", "BR-CO-13",
                                      "BR-CO-14", "BR-CO-15", "BR-CO-16", "BR-CO-17"};
}  // namespace

std::string_view RecalculateTotals::label() { return "Work the totals out again"; }
std::string_view RecalculateTotals::doc() {
    return " Works the derived totals out again from what the document holds.\n";
}
std::span<const std::string_view> RecalculateTotals::aliases() { return ALIASES; }
std::span<const std::string_view> RecalculateTotals::fixes() { return FIXES; }

std::expected<void, MetaError> apply(const RecalculateTotals&, Run&) { return {}; }

std::string headline(const RecalculateTotals&) { return "Work the totals out again"; }

std::vector<action::Argument> arguments(const RecalculateTotals&) { return {}; }

}  // namespace tovik_commands::meta::recalculate_totals
