// `add_line_charge`: puts a charge on one line; the line net amount follows.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_line_charge.hpp>
#include <tovik_commands/meta/implied.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "../text.hpp"
#include "document_amounts.hpp"
#include "lines_figures.hpp"

namespace tovik_commands::meta::add_line_charge {

namespace {
constexpr std::string_view ALIASES[] = {"charge on a line", "fee on a line", "surcharge on a line"};
}  // namespace

std::string_view AddLineCharge::label() { return "Add a charge on one line"; }
std::string_view AddLineCharge::doc() { return "Puts a charge on one line."; }
std::span<const std::string_view> AddLineCharge::aliases() { return ALIASES; }
std::span<const std::string_view> AddLineCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddLineCharge& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    const std::size_t p = TOVIK_TRY(record.line.resolve(*invoice));
    const auto& line = invoice->lines[p];
    const auto amount = TOVIK_TRY(document_amounts::money("BT-141", record.amount));
    if (!amount) return std::unexpected(MetaError{MetaError::Missing{"BT-141"}});
    const auto base = TOVIK_TRY(document_amounts::money("BT-142", record.base_amount));
    const auto percentage = TOVIK_TRY(document_amounts::number("BT-143", record.percentage));
    const auto quantity = TOVIK_TRY(lines_figures::quantity_of(line));
    auto figures = TOVIK_TRY(implied::LineNet::of(line, quantity));
    figures.charges.push_back(*amount);
    const std::string net = TOVIK_TRY(figures.amount());

    const std::string k = TOVIK_TRY(run.create(fmt::format("/BG-25[{}]/BG-28", p)));
    TOVIK_TRY_VOID(run.set(k + "/BT-141", amount->to_string_fixed(2), Subject::given("BT-141")));
    if (base)
        TOVIK_TRY_VOID(run.set(k + "/BT-142", base->to_string_fixed(2), Subject::given("BT-142")));
    if (percentage)
        TOVIK_TRY_VOID(run.set(k + "/BT-143", amount::text(*percentage), Subject::given("BT-143")));
    const std::string_view reason = record.reason ? text::trim(*record.reason) : std::string_view();
    if (!reason.empty()) TOVIK_TRY_VOID(run.set(k + "/BT-144", reason, Subject::given("BT-144")));
    const std::string_view code =
        record.reason_code ? text::trim(*record.reason_code) : std::string_view();
    if (!code.empty()) TOVIK_TRY_VOID(run.set(k + "/BT-145", code, Subject::given("BT-145")));
    return run.set(fmt::format("/BG-25[{}]/BT-131", p), net, Subject::implied("BT-131"));
}

std::string headline(const AddLineCharge& record) {
    return fmt::format("Add a charge on line {}", record.line.id);
}

std::vector<action::Argument> arguments(const AddLineCharge& record) {
    std::vector<action::Argument> out{action::Argument::amount(record.amount)};
    if (record.percentage)
        out.push_back(action::Argument::plain(fmt::format("{} %", *record.percentage)));
    if (record.reason)
        out.push_back(action::Argument::plain(*record.reason));
    else if (record.reason_code)
        out.push_back(action::Argument::plain(*record.reason_code));
    return out;
}

}  // namespace tovik_commands::meta::add_line_charge
