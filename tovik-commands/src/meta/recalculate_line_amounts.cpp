// Placeholder body of `recalculate_line_amounts`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/recalculate_line_amounts.hpp>

namespace tovik_commands::meta::recalculate_line_amounts {

std::string_view RecalculateLineAmounts::label() { return {}; }
std::string_view RecalculateLineAmounts::doc() { return {}; }
std::span<const std::string_view> RecalculateLineAmounts::aliases() {
  return {};
}
std::span<const std::string_view> RecalculateLineAmounts::fixes() {
  static constexpr std::string_view FIXES[] = {"BR-24"};
  return FIXES;
}

std::expected<void, MetaError> apply(const RecalculateLineAmounts &, Run &) {
  return std::unexpected(not_available("recalculate_line_amounts"));
}

std::string headline(const RecalculateLineAmounts &) {
  return "Recalculate line amounts";
}

std::vector<action::Argument> arguments(const RecalculateLineAmounts &) {
  return {};
}

} // namespace tovik_commands::meta::recalculate_line_amounts
