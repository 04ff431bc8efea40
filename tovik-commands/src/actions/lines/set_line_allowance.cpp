// `set_line_allowance`: changes one allowance of a line by position; the line net
// amount follows.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/shared/implied.hpp>
#include <tovik_commands/meta/lines/set_line_allowance.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/allowance_charge.hpp"
#include "actions/shared/document_amounts.hpp"
#include "actions/shared/lines_figures.hpp"

namespace tovik_commands::meta::set_line_allowance {

namespace {
constexpr std::string_view ALIASES[] = {"change line discount", "change the allowance of the line"};
}  // namespace

std::string_view SetLineAllowance::label() { return "Change a line allowance"; }
std::string_view SetLineAllowance::doc() { return "Changes one of the allowances on a line."; }
std::span<const std::string_view> SetLineAllowance::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineAllowance::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineAllowance& record, Run& run) {
    return allowance_charge::set_line(run, allowance_charge::LINE_ALLOWANCE, record.line, record.at,
                                      allowance_charge::Given::of(record));
}

std::string headline(const SetLineAllowance& record) {
    return fmt::format("Change the allowance on line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineAllowance& record) {
    return allowance_charge::line_chips(allowance_charge::Given::of(record), true);
}

}  // namespace tovik_commands::meta::set_line_allowance
