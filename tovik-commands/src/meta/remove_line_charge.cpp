// Placeholder body of `remove_line_charge`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_line_charge.hpp>

namespace tovik_commands::meta::remove_line_charge {

std::string_view RemoveLineCharge::label() { return {}; }
std::string_view RemoveLineCharge::doc() { return {}; }
std::span<const std::string_view> RemoveLineCharge::aliases() { return {}; }
std::span<const std::string_view> RemoveLineCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveLineCharge &, Run &) {
  return std::unexpected(not_available("remove_line_charge"));
}

std::string headline(const RemoveLineCharge &) { return "Remove line charge"; }

std::vector<action::Argument> arguments(const RemoveLineCharge &) { return {}; }

} // namespace tovik_commands::meta::remove_line_charge
