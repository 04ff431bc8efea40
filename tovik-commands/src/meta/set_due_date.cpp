// Placeholder body of `set_due_date`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_due_date.hpp>

namespace tovik_commands::meta::set_due_date {

std::string_view SetDueDate::label() { return {}; }
std::string_view SetDueDate::doc() { return {}; }
std::span<const std::string_view> SetDueDate::aliases() { return {}; }
std::span<const std::string_view> SetDueDate::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetDueDate &, Run &) {
  return std::unexpected(not_available("set_due_date"));
}

std::string headline(const SetDueDate &) { return "Set due date"; }

std::vector<action::Argument> arguments(const SetDueDate &) { return {}; }

} // namespace tovik_commands::meta::set_due_date
