// `set_line_charge`: changes one charge of a line by position; the line net
// amount follows.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/shared/implied.hpp>
#include <tovik_commands/meta/lines/set_line_charge.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/allowance_charge.hpp"
#include "actions/shared/document_amounts.hpp"
#include "actions/shared/lines_figures.hpp"

namespace tovik_commands::meta::set_line_charge {

namespace {
constexpr std::string_view ALIASES[] = {"change line charge", "change the fee of the line"};
}  // namespace

std::string_view SetLineCharge::label() { return "Change a line charge"; }
std::string_view SetLineCharge::doc() { return "Changes one of the charges on a line."; }
std::span<const std::string_view> SetLineCharge::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineCharge& record, Run& run) {
    return allowance_charge::set_line(run, allowance_charge::LINE_CHARGE, record.line, record.at,
                                      allowance_charge::Given::of(record));
}

std::string headline(const SetLineCharge& record) {
    return fmt::format("Change the charge on line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineCharge& record) {
    return allowance_charge::line_chips(allowance_charge::Given::of(record), true);
}

}  // namespace tovik_commands::meta::set_line_charge
