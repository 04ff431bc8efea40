// `recalculate_line_amounts`: the net amount of every line worked out again
// from its quantity, price, allowances and charges.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/shared/implied.hpp>
#include <tovik_commands/meta/lines/recalculate_line_amounts.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/lines_figures.hpp"

namespace tovik_commands::meta::recalculate_line_amounts {

namespace {
constexpr std::string_view ALIASES[] = {"recalculate line amounts", "quantity times price",
                                        "line net amount", "line total is wrong"};
constexpr std::string_view FIXES[] = {"BR-24"};
}  // namespace

std::string_view RecalculateLineAmounts::label() { return "Work every line amount out again"; }
std::string_view RecalculateLineAmounts::doc() {
    return " Works every line net amount out again from quantity, price, allowances\n"
           " and charges of that line.\n";
}
std::span<const std::string_view> RecalculateLineAmounts::aliases() { return ALIASES; }
std::span<const std::string_view> RecalculateLineAmounts::fixes() { return FIXES; }

std::expected<void, MetaError> apply(const RecalculateLineAmounts&, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    for (std::size_t i = 0; i < invoice->lines.size(); ++i) {
        const auto& line = invoice->lines[i];
        auto quantity = lines_figures::quantity_of(line);
        if (!quantity) return std::unexpected(quantity.error());
        auto figures = implied::LineNet::of(line, *quantity);
        if (!figures) return std::unexpected(figures.error());
        auto net = figures->amount();
        if (!net) return std::unexpected(net.error());
        TOVIK_TRY_VOID(
            run.set(fmt::format("/BG-25[{}]/BT-131", i), *net, Subject::implied("BT-131")));
    }
    return {};
}

std::string headline(const RecalculateLineAmounts&) { return "Work every line amount out again"; }

std::vector<action::Argument> arguments(const RecalculateLineAmounts&) { return {}; }

}  // namespace tovik_commands::meta::recalculate_line_amounts
