// `set_line_item_name`: changes the item name of one line.

#include <optional>
#include <string>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_item_name.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_line_item_name {

namespace {
constexpr std::string_view ALIASES[] = {"item name", "designation", "line name", "service",
                                        "rename item"};
}  // namespace

std::string_view SetLineItemName::label() { return "Change the item name of a line"; }
std::string_view SetLineItemName::doc() { return " Changes the item name of one line.\n"; }
std::span<const std::string_view> SetLineItemName::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineItemName::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineItemName& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    return run.set(fmt::format("/BG-25[{}]/BG-31/BT-153", at), text::trim(record.name),
                   Subject::given("BT-153"));
}

std::string headline(const SetLineItemName& record) {
    return fmt::format("Change line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineItemName& record) {
    return {action::Argument::plain(fmt::format("Artikel {}", record.name))};
}

}  // namespace tovik_commands::meta::set_line_item_name
