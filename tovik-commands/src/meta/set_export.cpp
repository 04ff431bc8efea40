// Placeholder body of `set_export`: the record, its JSON form and its catalogue
// row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_export.hpp>

namespace tovik_commands::meta::set_export {

std::string_view SetExport::label() { return {}; }
std::string_view SetExport::doc() { return {}; }
std::span<const std::string_view> SetExport::aliases() { return {}; }
std::span<const std::string_view> SetExport::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetExport &, Run &) {
  return std::unexpected(not_available("set_export"));
}

std::string headline(const SetExport &) { return "Set export"; }

std::vector<action::Argument> arguments(const SetExport &) { return {}; }

} // namespace tovik_commands::meta::set_export
