// `remove_line_allowance`: takes one allowance off a line by position; the line net
// amount follows.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/implied.hpp>
#include <tovik_commands/meta/remove_line_allowance.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "../text.hpp"
#include "document_amounts.hpp"
#include "lines_figures.hpp"

namespace tovik_commands::meta::remove_line_allowance {

namespace {
constexpr std::string_view ALIASES[] = {"remove line discount", "delete the line allowance"};
}  // namespace

std::string_view RemoveLineAllowance::label() { return "Take back a line allowance"; }
std::string_view RemoveLineAllowance::doc() { return "Takes one allowance off a line."; }
std::span<const std::string_view> RemoveLineAllowance::aliases() { return ALIASES; }
std::span<const std::string_view> RemoveLineAllowance::fixes() { return {}; }

std::string Refused::message() const {
    return fmt::format("the line has no allowance {}", std::get<NoSuchAllowance>(value).at);
}

std::expected<void, MetaError> apply(const RemoveLineAllowance& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    const std::size_t p = TOVIK_TRY(record.line.resolve(*invoice));
    const auto& line = invoice->lines[p];
    if (record.at >= line.allowances.size())
        return std::unexpected(MetaError::refused(Refused{Refused::NoSuchAllowance{record.at}}));
    const auto quantity = TOVIK_TRY(lines_figures::quantity_of(line));
    auto figures = TOVIK_TRY(implied::LineNet::of(line, quantity));
    figures.allowances.erase(figures.allowances.begin() + static_cast<std::ptrdiff_t>(record.at));
    const std::string net = TOVIK_TRY(figures.amount());

    auto removed = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteInstance{
                                fmt::format("/BG-25[{}]/BG-27[{}]", p, record.at)}},
                            Subject::structure());
    if (!removed) return std::unexpected(removed.error());
    return run.set(fmt::format("/BG-25[{}]/BT-131", p), net, Subject::implied("BT-131"));
}

std::string headline(const RemoveLineAllowance& record) {
    return fmt::format("Take the allowance off line {}", record.line.id);
}

std::vector<action::Argument> arguments(const RemoveLineAllowance& record) {
    return {action::Argument::plain(fmt::format("{}. Nachlass", record.at + 1))};
}

}  // namespace tovik_commands::meta::remove_line_allowance
