// `set_line_item_description`: sets or clears the item description of one line.

#include <optional>
#include <string>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_item_description.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_line_item_description {

namespace {
constexpr std::string_view ALIASES[] = {"item description", "description of the line", "long text",
                                        "line text"};
}  // namespace

std::string_view SetLineItemDescription::label() {
    return "Set or empty the item description of a line";
}
std::string_view SetLineItemDescription::doc() {
    return " Sets or clears the item description of one line.\n";
}
std::span<const std::string_view> SetLineItemDescription::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineItemDescription::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineItemDescription& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    return run.set(fmt::format("/BG-25[{}]/BG-31/BT-154", at), text::trim(record.description),
                   Subject::given("BT-154"));
}

std::string headline(const SetLineItemDescription& record) {
    return fmt::format("Change line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineItemDescription& record) {
    const std::string_view given = text::trim(record.description);
    return {action::Argument::plain(given.empty() ? std::string("Beschreibung entfernt")
                                                  : fmt::format("Beschreibung {}", given))};
}

}  // namespace tovik_commands::meta::set_line_item_description
