// `set_paid_amount`: sets or removes BT-113 with at most two decimals.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/totals/set_paid_amount.hpp>

#include "framework/text.hpp"
#include "actions/shared/totals_amount.hpp"

namespace tovik_commands::meta::set_paid_amount {

namespace {
constexpr std::string_view ALIASES[] = {"down payment", "already paid", "prepayment", "instalment"};
}  // namespace

std::string_view SetPaidAmount::label() { return "Set or empty the prepaid amount"; }
std::string_view SetPaidAmount::doc() { return " Sets or clears the amount already paid.\n"; }
std::span<const std::string_view> SetPaidAmount::aliases() { return ALIASES; }
std::span<const std::string_view> SetPaidAmount::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetPaidAmount& record, Run& run) {
    const std::string_view given = text::trim(record.paid_amount);
    if (given.empty()) return run.set("/BG-22/BT-113", "", Subject::given("BT-113"));
    auto written = totals_amount::cents(given, "BT-113", true);
    if (!written) return std::unexpected(written.error());
    return run.set("/BG-22/BT-113", *written, Subject::given("BT-113"));
}

std::string headline(const SetPaidAmount&) { return "Change the prepaid amount"; }

std::vector<action::Argument> arguments(const SetPaidAmount& record) {
    const std::string_view given = text::trim(record.paid_amount);
    if (given.empty()) return {action::Argument::plain("Anzahlung entfernt")};
    return {action::Argument::amount(std::string(given))};
}

}  // namespace tovik_commands::meta::set_paid_amount
