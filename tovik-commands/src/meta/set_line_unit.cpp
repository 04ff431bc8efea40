// Placeholder body of `set_line_unit`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_unit.hpp>

namespace tovik_commands::meta::set_line_unit {

std::string_view SetLineUnit::label() { return {}; }
std::string_view SetLineUnit::doc() { return {}; }
std::span<const std::string_view> SetLineUnit::aliases() { return {}; }
std::span<const std::string_view> SetLineUnit::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineUnit &, Run &) {
  return std::unexpected(not_available("set_line_unit"));
}

std::string headline(const SetLineUnit &) { return "Set line unit"; }

std::vector<action::Argument> arguments(const SetLineUnit &) { return {}; }

} // namespace tovik_commands::meta::set_line_unit
