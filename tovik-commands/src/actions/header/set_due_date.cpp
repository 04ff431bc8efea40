// `set_due_date`: set or empty the due date.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/date.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_due_date.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/date.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_due_date {

namespace hu = header_util;
using action::Argument;

std::string_view SetDueDate::label() { return "Set or empty the due date"; }
std::string_view SetDueDate::doc() { return " Sets or clears the due date.\n"; }
std::span<const std::string_view> SetDueDate::aliases() {
    static constexpr std::string_view ALIASES[] = {"due", "payment term", "payable until",
                                                   "due date"};
    return ALIASES;
}
std::span<const std::string_view> SetDueDate::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetDueDate& r, Run& run) {
    const auto text = hu::trimmed(r.due_date);
    if (text.empty()) return hu::set_value(run, "/BT-9", {}, Subject::given("BT-9"));
    auto parsed = date::parse("BT-9", text);
    if (!parsed) return std::unexpected(MetaError{MetaError::Command{std::move(parsed).error()}});
    auto read = TOVIK_TRY(hu::read(run));
    return hu::set_value(run, "/BT-9",
                         tovik_format_en16931::date::write(read.binding.date_style(), *parsed),
                         Subject::given("BT-9"));
}
std::string headline(const SetDueDate&) { return "Change the due date"; }
std::vector<Argument> arguments(const SetDueDate& r) {
    const auto text = hu::trimmed(r.due_date);
    if (text.empty()) return {Argument::plain("due date removed")};
    return {Argument::plain(fmt::format("due on {}", text))};
}

}  // namespace tovik_commands::meta::set_due_date
