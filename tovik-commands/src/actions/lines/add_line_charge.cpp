// `add_line_charge`: puts a charge on one line; the line net amount follows.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/add_line_charge.hpp>
#include <tovik_commands/meta/shared/implied.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/allowance_charge.hpp"
#include "actions/shared/document_amounts.hpp"
#include "actions/shared/lines_figures.hpp"

namespace tovik_commands::meta::add_line_charge {

namespace {
constexpr std::string_view ALIASES[] = {"charge on a line", "fee on a line", "surcharge on a line"};
}  // namespace

std::string_view AddLineCharge::label() { return "Add a charge on one line"; }
std::string_view AddLineCharge::doc() { return "Puts a charge on one line."; }
std::span<const std::string_view> AddLineCharge::aliases() { return ALIASES; }
std::span<const std::string_view> AddLineCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddLineCharge& record, Run& run) {
    return allowance_charge::add_line(run, allowance_charge::LINE_CHARGE, record.line,
                                      allowance_charge::Given::of(record));
}

std::string headline(const AddLineCharge& record) {
    return fmt::format("Add a charge on line {}", record.line.id);
}

std::vector<action::Argument> arguments(const AddLineCharge& record) {
    return allowance_charge::line_chips(allowance_charge::Given::of(record), false);
}

}  // namespace tovik_commands::meta::add_line_charge
