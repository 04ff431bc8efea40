// `set_line_unit`: the unit of measure of one line.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_unit.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::set_line_unit {

namespace {
constexpr std::string_view ALIASES[] = {"unit of measure", "unit", "piece", "hours", "flat rate"};
}  // namespace

std::string_view SetLineUnit::label() { return "Change the unit of measure of a line"; }
std::string_view SetLineUnit::doc() { return " Changes the unit of measure of one line.\n"; }
std::span<const std::string_view> SetLineUnit::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineUnit::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineUnit& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    auto at = record.line.resolve(*invoice);
    if (!at) return std::unexpected(at.error());
    return run.set(fmt::format("/BG-25[{}]/BT-130", *at), text::trim(record.quantity_unit),
                   Subject::given("BT-130"));
}

std::string headline(const SetLineUnit& record) {
    return fmt::format("Change line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineUnit& record) {
    return {action::Argument::plain(fmt::format("Einheit {}", record.quantity_unit))};
}

}  // namespace tovik_commands::meta::set_line_unit
