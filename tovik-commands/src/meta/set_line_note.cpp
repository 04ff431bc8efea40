// Placeholder body of `set_line_note`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_note.hpp>

namespace tovik_commands::meta::set_line_note {

std::string_view SetLineNote::label() { return {}; }
std::string_view SetLineNote::doc() { return {}; }
std::span<const std::string_view> SetLineNote::aliases() { return {}; }
std::span<const std::string_view> SetLineNote::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineNote &, Run &) {
  return std::unexpected(not_available("set_line_note"));
}

std::string headline(const SetLineNote &) { return "Set line note"; }

std::vector<action::Argument> arguments(const SetLineNote &) { return {}; }

} // namespace tovik_commands::meta::set_line_note
