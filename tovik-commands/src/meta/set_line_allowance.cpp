// `set_line_allowance`: changes one allowance of a line by position; the line net
// amount follows.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/implied.hpp>
#include <tovik_commands/meta/set_line_allowance.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "../text.hpp"
#include "document_amounts.hpp"
#include "lines_figures.hpp"

namespace tovik_commands::meta::set_line_allowance {

namespace {
constexpr std::string_view ALIASES[] = {"change line discount", "change the allowance of the line"};
}  // namespace

std::string_view SetLineAllowance::label() { return "Change a line allowance"; }
std::string_view SetLineAllowance::doc() { return "Changes one of the allowances on a line."; }
std::span<const std::string_view> SetLineAllowance::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineAllowance::fixes() { return {}; }

std::string Refused::message() const {
    return fmt::format("the line has no allowance {}", std::get<NoSuchAllowance>(value).at);
}

std::expected<void, MetaError> apply(const SetLineAllowance& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    const std::size_t p = TOVIK_TRY(record.line.resolve(*invoice));
    const auto& line = invoice->lines[p];
    if (record.at >= line.allowances.size())
        return std::unexpected(MetaError::refused(Refused{Refused::NoSuchAllowance{record.at}}));
    const auto amount = TOVIK_TRY(document_amounts::money("BT-136", record.amount));
    if (!amount) return std::unexpected(MetaError{MetaError::Missing{"BT-136"}});
    const auto quantity = TOVIK_TRY(lines_figures::quantity_of(line));
    auto figures = TOVIK_TRY(implied::LineNet::of(line, quantity));
    figures.allowances.at(record.at) = *amount;
    const std::string net = TOVIK_TRY(figures.amount());

    const std::string k = fmt::format("/BG-25[{}]/BG-27[{}]", p, record.at);
    TOVIK_TRY_VOID(run.set(k + "/BT-136", amount->to_string_fixed(2), Subject::given("BT-136")));
    if (record.base_amount) {
        const auto base = TOVIK_TRY(document_amounts::money("BT-137", record.base_amount));
        TOVIK_TRY_VOID(run.set(k + "/BT-137", base ? base->to_string_fixed(2) : std::string(),
                               Subject::given("BT-137")));
    }
    if (record.percentage) {
        const auto percentage = TOVIK_TRY(document_amounts::number("BT-138", record.percentage));
        TOVIK_TRY_VOID(run.set(k + "/BT-138",
                               percentage ? amount::text(*percentage) : std::string(),
                               Subject::given("BT-138")));
    }
    if (record.reason)
        TOVIK_TRY_VOID(
            run.set(k + "/BT-139", text::trim(*record.reason), Subject::given("BT-139")));
    if (record.reason_code)
        TOVIK_TRY_VOID(
            run.set(k + "/BT-140", text::trim(*record.reason_code), Subject::given("BT-140")));
    return run.set(fmt::format("/BG-25[{}]/BT-131", p), net, Subject::implied("BT-131"));
}

std::string headline(const SetLineAllowance& record) {
    return fmt::format("Change the allowance on line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineAllowance& record) {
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

}  // namespace tovik_commands::meta::set_line_allowance
