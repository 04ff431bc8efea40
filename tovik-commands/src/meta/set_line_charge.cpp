// `set_line_charge`: changes one charge of a line by position; the line net
// amount follows.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/implied.hpp>
#include <tovik_commands/meta/set_line_charge.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "../text.hpp"
#include "document_amounts.hpp"
#include "lines_figures.hpp"

namespace tovik_commands::meta::set_line_charge {

namespace {
constexpr std::string_view ALIASES[] = {"change line charge", "change the fee of the line"};
}  // namespace

std::string_view SetLineCharge::label() { return "Change a line charge"; }
std::string_view SetLineCharge::doc() { return "Changes one of the charges on a line."; }
std::span<const std::string_view> SetLineCharge::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineCharge::fixes() { return {}; }

std::string Refused::message() const {
    return fmt::format("the line has no charge {}", std::get<NoSuchCharge>(value).at);
}

std::expected<void, MetaError> apply(const SetLineCharge& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    const std::size_t p = TOVIK_TRY(record.line.resolve(*invoice));
    const auto& line = invoice->lines[p];
    if (record.at >= line.charges.size())
        return std::unexpected(MetaError::refused(Refused{Refused::NoSuchCharge{record.at}}));
    const auto amount = TOVIK_TRY(document_amounts::money("BT-141", record.amount));
    if (!amount) return std::unexpected(MetaError{MetaError::Missing{"BT-141"}});
    const auto quantity = TOVIK_TRY(lines_figures::quantity_of(line));
    auto figures = TOVIK_TRY(implied::LineNet::of(line, quantity));
    figures.charges.at(record.at) = *amount;
    const std::string net = TOVIK_TRY(figures.amount());

    const std::string k = fmt::format("/BG-25[{}]/BG-28[{}]", p, record.at);
    TOVIK_TRY_VOID(run.set(k + "/BT-141", amount->to_string_fixed(2), Subject::given("BT-141")));
    if (record.base_amount) {
        const auto base = TOVIK_TRY(document_amounts::money("BT-142", record.base_amount));
        TOVIK_TRY_VOID(run.set(k + "/BT-142", base ? base->to_string_fixed(2) : std::string(),
                               Subject::given("BT-142")));
    }
    if (record.percentage) {
        const auto percentage = TOVIK_TRY(document_amounts::number("BT-143", record.percentage));
        TOVIK_TRY_VOID(run.set(k + "/BT-143",
                               percentage ? amount::text(*percentage) : std::string(),
                               Subject::given("BT-143")));
    }
    if (record.reason)
        TOVIK_TRY_VOID(
            run.set(k + "/BT-144", text::trim(*record.reason), Subject::given("BT-144")));
    if (record.reason_code)
        TOVIK_TRY_VOID(
            run.set(k + "/BT-145", text::trim(*record.reason_code), Subject::given("BT-145")));
    return run.set(fmt::format("/BG-25[{}]/BT-131", p), net, Subject::implied("BT-131"));
}

std::string headline(const SetLineCharge& record) {
    return fmt::format("Change the charge on line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineCharge& record) {
    const auto trimmed = [](const std::optional<std::string>& given) {
        return given ? text::trim(*given) : std::string_view();
    };
    std::vector<action::Argument> out{action::Argument::amount(record.amount)};
    if (!trimmed(record.percentage).empty())
        out.push_back(action::Argument::plain(fmt::format("{} %", trimmed(record.percentage))));
    if (!trimmed(record.reason).empty())
        out.push_back(action::Argument::plain(std::string(trimmed(record.reason))));
    else if (!trimmed(record.reason_code).empty())
        out.push_back(action::Argument::plain(std::string(trimmed(record.reason_code))));
    return out;
}

}  // namespace tovik_commands::meta::set_line_charge
