// `add_line_allowance`: puts an allowance on one line; the line net amount follows.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_line_allowance.hpp>
#include <tovik_commands/meta/implied.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "../text.hpp"
#include "document_amounts.hpp"
#include "lines_figures.hpp"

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
    const auto invoice = TOVIK_TRY(run.invoice());
    const std::size_t p = TOVIK_TRY(record.line.resolve(*invoice));
    const auto& line = invoice->lines[p];
    const auto amount = TOVIK_TRY(document_amounts::money("BT-136", record.amount));
    if (!amount) return std::unexpected(MetaError{MetaError::Missing{"BT-136"}});
    const auto base = TOVIK_TRY(document_amounts::money("BT-137", record.base_amount));
    const auto percentage = TOVIK_TRY(document_amounts::number("BT-138", record.percentage));
    const auto quantity = TOVIK_TRY(lines_figures::quantity_of(line));
    auto figures = TOVIK_TRY(implied::LineNet::of(line, quantity));
    figures.allowances.push_back(*amount);
    const std::string net = TOVIK_TRY(figures.amount());

    const std::string k = TOVIK_TRY(run.create(fmt::format("/BG-25[{}]/BG-27", p)));
    TOVIK_TRY_VOID(run.set(k + "/BT-136", amount->to_string_fixed(2), Subject::given("BT-136")));
    if (base)
        TOVIK_TRY_VOID(run.set(k + "/BT-137", base->to_string_fixed(2), Subject::given("BT-137")));
    if (percentage)
        TOVIK_TRY_VOID(run.set(k + "/BT-138", amount::text(*percentage), Subject::given("BT-138")));
    const std::string_view reason = record.reason ? text::trim(*record.reason) : std::string_view();
    if (!reason.empty()) TOVIK_TRY_VOID(run.set(k + "/BT-139", reason, Subject::given("BT-139")));
    const std::string_view code =
        record.reason_code ? text::trim(*record.reason_code) : std::string_view();
    if (!code.empty()) TOVIK_TRY_VOID(run.set(k + "/BT-140", code, Subject::given("BT-140")));
    return run.set(fmt::format("/BG-25[{}]/BT-131", p), net, Subject::implied("BT-131"));
}

std::string headline(const AddLineAllowance& record) {
    return fmt::format("Give an allowance on line {}", record.line.id);
}

std::vector<action::Argument> arguments(const AddLineAllowance& record) {
    std::vector<action::Argument> out{action::Argument::amount(record.amount)};
    if (record.percentage)
        out.push_back(action::Argument::plain(fmt::format("{} %", *record.percentage)));
    if (record.reason)
        out.push_back(action::Argument::plain(*record.reason));
    else if (record.reason_code)
        out.push_back(action::Argument::plain(*record.reason_code));
    return out;
}

}  // namespace tovik_commands::meta::add_line_allowance
