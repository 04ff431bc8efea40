// `clear_line_period`: removes the period of one line.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/clear_line_period.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::clear_line_period {

namespace {
constexpr std::string_view ALIASES[] = {"remove period", "delete the line period"};
}  // namespace

std::string_view ClearLinePeriod::label() { return "Remove the period of one line"; }
std::string_view ClearLinePeriod::doc() { return "Removes the period of one line."; }
std::span<const std::string_view> ClearLinePeriod::aliases() { return ALIASES; }
std::span<const std::string_view> ClearLinePeriod::fixes() { return {}; }

std::expected<void, MetaError> apply(const ClearLinePeriod& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const std::size_t at = TOVIK_TRY(record.line.resolve(read.invoice));
    if (!read.invoice.lines[at].period) return {};
    auto removed = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteInstance{
                                fmt::format("/BG-25[{}]/BG-26", at)}},
                            Subject::structure());
    if (!removed) return std::unexpected(removed.error());
    return {};
}

std::string headline(const ClearLinePeriod& record) {
    return fmt::format("Remove the period of line {}", record.line.id);
}

std::vector<action::Argument> arguments(const ClearLinePeriod&) { return {}; }

}  // namespace tovik_commands::meta::clear_line_period
