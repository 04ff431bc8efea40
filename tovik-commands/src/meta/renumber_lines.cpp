// Placeholder body of `renumber_lines`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/renumber_lines.hpp>

namespace tovik_commands::meta::renumber_lines {

std::string_view RenumberLines::label() { return {}; }
std::string_view RenumberLines::doc() { return {}; }
std::span<const std::string_view> RenumberLines::aliases() { return {}; }
std::span<const std::string_view> RenumberLines::fixes() {
  static constexpr std::string_view FIXES[] = {"BR-21"};
  return FIXES;
}

std::expected<void, MetaError> apply(const RenumberLines &, Run &) {
  return std::unexpected(not_available("renumber_lines"));
}

std::string headline(const RenumberLines &) { return "Renumber lines"; }

std::vector<action::Argument> arguments(const RenumberLines &) { return {}; }

} // namespace tovik_commands::meta::renumber_lines
