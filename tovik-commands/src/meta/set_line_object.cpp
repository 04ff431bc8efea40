// Placeholder body of `set_line_object`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_object.hpp>

namespace tovik_commands::meta::set_line_object {

std::string_view SetLineObject::label() { return {}; }
std::string_view SetLineObject::doc() { return {}; }
std::span<const std::string_view> SetLineObject::aliases() { return {}; }
std::span<const std::string_view> SetLineObject::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineObject &, Run &) {
  return std::unexpected(not_available("set_line_object"));
}

std::string headline(const SetLineObject &) { return "Set line object"; }

std::vector<action::Argument> arguments(const SetLineObject &) { return {}; }

} // namespace tovik_commands::meta::set_line_object
