// Placeholder body of `add_line`: the record, its JSON form and its catalogue
// row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_line.hpp>

namespace tovik_commands::meta::add_line {

std::string_view AddLine::label() { return {}; }
std::string_view AddLine::doc() { return {}; }
std::span<const std::string_view> AddLine::aliases() { return {}; }
std::span<const std::string_view> AddLine::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddLine &, Run &) {
  return std::unexpected(not_available("add_line"));
}

std::string headline(const AddLine &) { return "Add line"; }

std::vector<action::Argument> arguments(const AddLine &) { return {}; }

} // namespace tovik_commands::meta::add_line
