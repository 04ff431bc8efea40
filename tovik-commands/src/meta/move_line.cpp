// Placeholder body of `move_line`: the record, its JSON form and its catalogue
// row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/move_line.hpp>

namespace tovik_commands::meta::move_line {

std::string_view MoveLine::label() { return {}; }
std::string_view MoveLine::doc() { return {}; }
std::span<const std::string_view> MoveLine::aliases() { return {}; }
std::span<const std::string_view> MoveLine::fixes() { return {}; }

std::expected<void, MetaError> apply(const MoveLine &, Run &) {
  return std::unexpected(not_available("move_line"));
}

std::string headline(const MoveLine &) { return "Move line"; }

std::vector<action::Argument> arguments(const MoveLine &) { return {}; }

} // namespace tovik_commands::meta::move_line
