// `add_line_allowance`: puts an allowance on one line; the line net amount follows.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/add_line_allowance.hpp>
#include <tovik_commands/meta/shared/implied.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/allowance_charge.hpp"
#include "actions/shared/document_amounts.hpp"
#include "actions/shared/lines_figures.hpp"

namespace tovik_commands::meta::add_line_allowance {

namespace {
constexpr std::string_view ALIASES[] = {"discount on a line", "allowance on a line",
                                        "deduction on a line", "line discount"};
}  // namespace

std::string_view AddLineAllowance::label() { return "Give an allowance on one line"; }
std::string_view AddLineAllowance::doc() { return "Puts an allowance on one line."; }
std::span<const std::string_view> AddLineAllowance::aliases() { return ALIASES; }
std::span<const std::string_view> AddLineAllowance::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddLineAllowance& record, Run& run) {
    return allowance_charge::add_line(run, allowance_charge::LINE_ALLOWANCE, record.line,
                                      allowance_charge::Given::of(record));
}

std::string headline(const AddLineAllowance& record) {
    return fmt::format("Give an allowance on line {}", record.line.id);
}

std::vector<action::Argument> arguments(const AddLineAllowance& record) {
    return allowance_charge::line_chips(allowance_charge::Given::of(record), false);
}

}  // namespace tovik_commands::meta::add_line_allowance
