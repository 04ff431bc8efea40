// Placeholder body of `clear_line_period`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/clear_line_period.hpp>

namespace tovik_commands::meta::clear_line_period {

std::string_view ClearLinePeriod::label() { return {}; }
std::string_view ClearLinePeriod::doc() { return {}; }
std::span<const std::string_view> ClearLinePeriod::aliases() { return {}; }
std::span<const std::string_view> ClearLinePeriod::fixes() { return {}; }

std::expected<void, MetaError> apply(const ClearLinePeriod &, Run &) {
  return std::unexpected(not_available("clear_line_period"));
}

std::string headline(const ClearLinePeriod &) { return "Clear line period"; }

std::vector<action::Argument> arguments(const ClearLinePeriod &) { return {}; }

} // namespace tovik_commands::meta::clear_line_period
