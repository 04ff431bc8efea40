// Placeholder body of `set_issue_date`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_issue_date.hpp>

namespace tovik_commands::meta::set_issue_date {

std::string_view SetIssueDate::label() { return {}; }
std::string_view SetIssueDate::doc() { return {}; }
std::span<const std::string_view> SetIssueDate::aliases() { return {}; }
std::span<const std::string_view> SetIssueDate::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetIssueDate &, Run &) {
  return std::unexpected(not_available("set_issue_date"));
}

std::string headline(const SetIssueDate &) { return "Set issue date"; }

std::vector<action::Argument> arguments(const SetIssueDate &) { return {}; }

} // namespace tovik_commands::meta::set_issue_date
