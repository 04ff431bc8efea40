// Placeholder body of `set_rounding_amount`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_rounding_amount.hpp>

namespace tovik_commands::meta::set_rounding_amount {

std::string_view SetRoundingAmount::label() { return {}; }
std::string_view SetRoundingAmount::doc() { return {}; }
std::span<const std::string_view> SetRoundingAmount::aliases() { return {}; }
std::span<const std::string_view> SetRoundingAmount::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetRoundingAmount &, Run &) {
  return std::unexpected(not_available("set_rounding_amount"));
}

std::string headline(const SetRoundingAmount &) {
  return "Set rounding amount";
}

std::vector<action::Argument> arguments(const SetRoundingAmount &) {
  return {};
}

} // namespace tovik_commands::meta::set_rounding_amount
