// `remove_line_charge`: takes one charge off a line by position; the line net
// amount follows.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/shared/implied.hpp>
#include <tovik_commands/meta/lines/remove_line_charge.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/allowance_charge.hpp"
#include "actions/shared/document_amounts.hpp"
#include "actions/shared/lines_figures.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta::remove_line_charge {

namespace {
constexpr std::string_view ALIASES[] = {"remove line charge", "delete the line fee"};
}  // namespace

std::string_view RemoveLineCharge::label() { return "Take back a line charge"; }
std::string_view RemoveLineCharge::doc() { return "Takes one charge off a line."; }
std::span<const std::string_view> RemoveLineCharge::aliases() { return ALIASES; }
std::span<const std::string_view> RemoveLineCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveLineCharge& record, Run& run) {
    return allowance_charge::remove_line(run, allowance_charge::LINE_CHARGE, record.line,
                                         record.at);
}

std::string headline(const RemoveLineCharge& record) {
    return fmt::format("Take the charge off line {}", record.line.id);
}

std::vector<action::Argument> arguments(const RemoveLineCharge& record) {
    return {action::Argument::plain(fmt::format("{}. Zuschlag", text::ordinal(record.at)))};
}

}  // namespace tovik_commands::meta::remove_line_charge
