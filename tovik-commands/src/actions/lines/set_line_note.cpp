// `set_line_note`: sets or clears the note on one line.

#include <optional>
#include <string>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_note.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_line_note {

namespace {
constexpr std::string_view ALIASES[] = {"line note", "note on the line", "remark on the line"};
}  // namespace

std::string_view SetLineNote::label() { return "Set or empty the note of a line"; }
std::string_view SetLineNote::doc() { return " Sets or clears the note on one line.\n"; }
std::span<const std::string_view> SetLineNote::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineNote::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineNote& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    return run.set(fmt::format("/BG-25[{}]/BT-127", at), text::trim(record.note),
                   Subject::given("BT-127"));
}

std::string headline(const SetLineNote& record) {
    return fmt::format("Change line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineNote& record) {
    const std::string_view given = text::trim(record.note);
    return {action::Argument::plain(given.empty() ? std::string("Bemerkung entfernt")
                                                  : fmt::format("Bemerkung {}", given))};
}

}  // namespace tovik_commands::meta::set_line_note
