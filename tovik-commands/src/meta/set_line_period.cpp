// Placeholder body of `set_line_period`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_period.hpp>

namespace tovik_commands::meta::set_line_period {

std::string_view SetLinePeriod::label() { return {}; }
std::string_view SetLinePeriod::doc() { return {}; }
std::span<const std::string_view> SetLinePeriod::aliases() { return {}; }
std::span<const std::string_view> SetLinePeriod::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLinePeriod &, Run &) {
  return std::unexpected(not_available("set_line_period"));
}

std::string headline(const SetLinePeriod &) { return "Set line period"; }

std::vector<action::Argument> arguments(const SetLinePeriod &) { return {}; }

} // namespace tovik_commands::meta::set_line_period
