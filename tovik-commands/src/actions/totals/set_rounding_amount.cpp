// `set_rounding_amount`: sets or removes BT-114 with at most two decimals.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/totals/set_rounding_amount.hpp>

#include "framework/text.hpp"
#include "actions/shared/totals_amount.hpp"

namespace tovik_commands::meta::set_rounding_amount {

namespace {
constexpr std::string_view ALIASES[] = {"rounding", "rounding amount", "rounding difference"};
}  // namespace

std::string_view SetRoundingAmount::label() { return "Set or empty the rounding amount"; }
std::string_view SetRoundingAmount::doc() { return " Sets or clears the rounding amount.\n"; }
std::span<const std::string_view> SetRoundingAmount::aliases() { return ALIASES; }
std::span<const std::string_view> SetRoundingAmount::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetRoundingAmount& record, Run& run) {
    const std::string_view given = text::trim(record.rounding_amount);
    if (given.empty()) return run.set("/BG-22/BT-114", "", Subject::given("BT-114"));
    auto written = totals_amount::cents(given, "BT-114", false);
    if (!written) return std::unexpected(written.error());
    return run.set("/BG-22/BT-114", *written, Subject::given("BT-114"));
}

std::string headline(const SetRoundingAmount&) { return "Change the rounding amount"; }

std::vector<action::Argument> arguments(const SetRoundingAmount& record) {
    const std::string_view given = text::trim(record.rounding_amount);
    if (given.empty()) return {action::Argument::plain("Rundungsbetrag entfernt")};
    return {action::Argument::amount(std::string(given))};
}

}  // namespace tovik_commands::meta::set_rounding_amount
