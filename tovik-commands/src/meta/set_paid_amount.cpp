// Placeholder body of `set_paid_amount`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_paid_amount.hpp>

namespace tovik_commands::meta::set_paid_amount {

std::string_view SetPaidAmount::label() { return {}; }
std::string_view SetPaidAmount::doc() { return {}; }
std::span<const std::string_view> SetPaidAmount::aliases() { return {}; }
std::span<const std::string_view> SetPaidAmount::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetPaidAmount &, Run &) {
  return std::unexpected(not_available("set_paid_amount"));
}

std::string headline(const SetPaidAmount &) { return "Set paid amount"; }

std::vector<action::Argument> arguments(const SetPaidAmount &) { return {}; }

} // namespace tovik_commands::meta::set_paid_amount
