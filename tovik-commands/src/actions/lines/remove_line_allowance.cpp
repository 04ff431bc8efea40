// `remove_line_allowance`: takes one allowance off a line by position; the line net
// amount follows.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/shared/implied.hpp>
#include <tovik_commands/meta/lines/remove_line_allowance.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/allowance_charge.hpp"
#include "actions/shared/document_amounts.hpp"
#include "actions/shared/lines_figures.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta::remove_line_allowance {

namespace {
constexpr std::string_view ALIASES[] = {"remove line discount", "delete the line allowance"};
}  // namespace

std::string_view RemoveLineAllowance::label() { return "Take back a line allowance"; }
std::string_view RemoveLineAllowance::doc() { return "Takes one allowance off a line."; }
std::span<const std::string_view> RemoveLineAllowance::aliases() { return ALIASES; }
std::span<const std::string_view> RemoveLineAllowance::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveLineAllowance& record, Run& run) {
    return allowance_charge::remove_line(run, allowance_charge::LINE_ALLOWANCE, record.line,
                                         record.at);
}

std::string headline(const RemoveLineAllowance& record) {
    return fmt::format("Take the allowance off line {}", record.line.id);
}

std::vector<action::Argument> arguments(const RemoveLineAllowance& record) {
    return {action::Argument::plain(fmt::format("{}. Nachlass", text::ordinal(record.at)))};
}

}  // namespace tovik_commands::meta::remove_line_allowance
