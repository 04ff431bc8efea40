// Placeholder body of `duplicate_line`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/duplicate_line.hpp>

namespace tovik_commands::meta::duplicate_line {

std::string_view DuplicateLine::label() { return {}; }
std::string_view DuplicateLine::doc() { return {}; }
std::span<const std::string_view> DuplicateLine::aliases() { return {}; }
std::span<const std::string_view> DuplicateLine::fixes() { return {}; }

std::expected<void, MetaError> apply(const DuplicateLine &, Run &) {
  return std::unexpected(not_available("duplicate_line"));
}

std::string headline(const DuplicateLine &) { return "Duplicate line"; }

std::vector<action::Argument> arguments(const DuplicateLine &) { return {}; }

} // namespace tovik_commands::meta::duplicate_line
