// `set_issue_date`: change the invoice date.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/date.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_issue_date.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/date.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_issue_date {

namespace hu = header_util;
using action::Argument;

std::string_view SetIssueDate::label() { return "Change the invoice date"; }
std::string_view SetIssueDate::doc() { return " Changes the issue date.\n"; }
std::span<const std::string_view> SetIssueDate::aliases() {
    static constexpr std::string_view ALIASES[] = {"invoice date", "document date",
                                                   "date of the invoice", "issued on"};
    return ALIASES;
}
std::span<const std::string_view> SetIssueDate::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetIssueDate& r, Run& run) {
    const auto text = hu::trimmed(r.issue_date);
    auto parsed = date::parse("BT-2", text);
    if (!parsed) return std::unexpected(MetaError{MetaError::Command{std::move(parsed).error()}});
    auto read = TOVIK_TRY(hu::read(run));
    return hu::set_value(run, "/BT-2",
                         tovik_format_en16931::date::write(read.binding.date_style(), *parsed),
                         Subject::given("BT-2"));
}
std::string headline(const SetIssueDate&) { return "Change the invoice date"; }
std::vector<Argument> arguments(const SetIssueDate& r) {
    return {Argument::plain(fmt::format("Rechnungsdatum {}", hu::trimmed(r.issue_date)))};
}

}  // namespace tovik_commands::meta::set_issue_date
