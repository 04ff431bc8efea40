// `set_line_period`: writes or removes the period dates of one line.

#include <tovik_commands/date.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_period.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/date.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_line_period {

namespace {
constexpr std::string_view ALIASES[] = {"billing period", "period of the line", "invoicing period"};

// The date in the document's style; empty when the text is blank.
std::expected<std::string, MetaError> written(
    std::string_view name, std::string_view text,
    const tovik_format_en16931::binding::SyntaxBinding& binding) {
    if (text.empty()) return std::string();
    auto parsed = date::parse(name, text);
    if (!parsed) return std::unexpected(MetaError{MetaError::Command{std::move(parsed).error()}});
    return tovik_format_en16931::date::write(binding.date_style(), *parsed);
}
}  // namespace

std::string_view SetLinePeriod::label() { return "Set the period of one line"; }
std::string_view SetLinePeriod::doc() {
    return "Sets or clears the period one line was delivered in.";
}
std::span<const std::string_view> SetLinePeriod::aliases() { return ALIASES; }
std::span<const std::string_view> SetLinePeriod::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLinePeriod& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const std::size_t at = TOVIK_TRY(record.line.resolve(read.invoice));
    const std::string start_text = header_util::trimmed(record.start_date);
    const std::string end_text = header_util::trimmed(record.end_date);
    const std::string start = TOVIK_TRY(written("BT-134", start_text, read.binding));
    const std::string end = TOVIK_TRY(written("BT-135", end_text, read.binding));
    const std::string group = fmt::format("/BG-25[{}]/BG-26", at);
    if (start.empty() && end.empty()) {
        if (!read.invoice.lines[at].period) return {};
        auto removed =
            run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteInstance{group}},
                     Subject::structure());
        if (!removed) return std::unexpected(removed.error());
        return {};
    }
    // The given date goes in before the other one is taken out, so the
    // group never loses its last value on the way.
    if (!start.empty()) TOVIK_TRY_VOID(run.set(group + "/BT-134", start, Subject::given("BT-134")));
    if (!end.empty()) TOVIK_TRY_VOID(run.set(group + "/BT-135", end, Subject::given("BT-135")));
    if (start.empty()) TOVIK_TRY_VOID(run.set(group + "/BT-134", "", Subject::given("BT-134")));
    if (end.empty()) TOVIK_TRY_VOID(run.set(group + "/BT-135", "", Subject::given("BT-135")));
    return {};
}

std::string headline(const SetLinePeriod& record) {
    return fmt::format("Set the period of line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLinePeriod& record) {
    const std::string start = header_util::trimmed(record.start_date);
    const std::string end = header_util::trimmed(record.end_date);
    if (!start.empty() && !end.empty())
        return {action::Argument::plain(fmt::format("{} bis {}", start, end))};
    if (!end.empty()) return {action::Argument::plain(fmt::format("bis {}", end))};
    if (!start.empty()) return {action::Argument::plain(fmt::format("ab {}", start))};
    return {action::Argument::plain("no period")};
}

}  // namespace tovik_commands::meta::set_line_period
