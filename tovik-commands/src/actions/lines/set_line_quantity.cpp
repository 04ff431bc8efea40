// `set_line_quantity`: a new quantity on one line, with its net amount
// worked out again.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_quantity.hpp>
#include <tovik_commands/meta/shared/implied.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/lines_figures.hpp"

namespace tovik_commands::meta::set_line_quantity {

namespace {
constexpr std::string_view ALIASES[] = {"quantity", "count", "number of pieces", "line quantity"};
}  // namespace

std::string_view SetLineQuantity::label() { return "Change the quantity of a line"; }
std::string_view SetLineQuantity::doc() {
    return " Sets a new quantity on one line. The line net amount follows from it,\n"
           " and the totals follow from that.\n";
}
std::span<const std::string_view> SetLineQuantity::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineQuantity::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineQuantity& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    auto at = record.line.resolve(*invoice);
    if (!at) return std::unexpected(at.error());
    auto quantity = lines_figures::bounded("BT-129", record.quantity);
    if (!quantity) return std::unexpected(quantity.error());
    auto figures = implied::LineNet::of(invoice->lines[*at], *quantity);
    if (!figures) return std::unexpected(figures.error());
    auto net = figures->amount();
    if (!net) return std::unexpected(net.error());
    // Both values are written from the one reading of the text.
    const ValueWrite writes[] = {
        {fmt::format("/BG-25[{}]/BT-129", *at), amount::text(*quantity), Subject::given("BT-129")},
        {fmt::format("/BG-25[{}]/BT-131", *at), *net, Subject::implied("BT-131")}};
    return run.set_all(writes);
}

std::string headline(const SetLineQuantity& record) {
    return fmt::format("Change line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineQuantity& record) {
    // The quantity as it is written ("-0" is written 0); one that is not
    // written stands as it was sent.
    const auto quantity = lines_figures::bounded("BT-129", record.quantity);
    return {action::Argument::plain(
        fmt::format("Menge {}", quantity ? amount::text(*quantity) : record.quantity))};
}

}  // namespace tovik_commands::meta::set_line_quantity
