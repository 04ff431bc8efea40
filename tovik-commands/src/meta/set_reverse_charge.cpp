// Placeholder body of `set_reverse_charge`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_reverse_charge.hpp>

namespace tovik_commands::meta::set_reverse_charge {

std::string_view SetReverseCharge::label() { return {}; }
std::string_view SetReverseCharge::doc() { return {}; }
std::span<const std::string_view> SetReverseCharge::aliases() { return {}; }
std::span<const std::string_view> SetReverseCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetReverseCharge &, Run &) {
  return std::unexpected(not_available("set_reverse_charge"));
}

std::string headline(const SetReverseCharge &) { return "Set reverse charge"; }

std::vector<action::Argument> arguments(const SetReverseCharge &) { return {}; }

} // namespace tovik_commands::meta::set_reverse_charge
