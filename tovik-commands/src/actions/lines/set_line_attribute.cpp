// `set_line_attribute`: change the value of the item attribute of a name on one line.

#include <cstddef>
#include <optional>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_attribute.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"
#include "actions/shared/positions.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta::set_line_attribute {

namespace {
constexpr std::string_view ALIASES[] = {"change attribute", "change the property of the line",
                                        "change item attribute"};
}  // namespace

std::string_view SetLineAttribute::label() { return "Change an item attribute of a line"; }
std::string_view SetLineAttribute::doc() {
    return " Changes the value of the item attribute of that name on one line.\n";
}
std::span<const std::string_view> SetLineAttribute::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineAttribute::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineAttribute& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    const auto k = TOVIK_TRY(positions::find_attribute(read.invoice.lines[at], record.name));
    return run.set(fmt::format("/BG-25[{}]/BG-31/BG-32[{}]/BT-161", at, k),
                   text::trim(record.value), Subject::given("BT-161"));
}

std::string headline(const SetLineAttribute& record) {
    return fmt::format("Change an attribute of line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineAttribute& record) {
    return {action::Argument::plain(fmt::format("{}: {}", record.name, record.value))};
}

}  // namespace tovik_commands::meta::set_line_attribute
