// `remove_line_attribute`: take one item attribute off a line.

#include <cstddef>
#include <optional>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/remove_line_attribute.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"
#include "actions/shared/positions.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta::remove_line_attribute {

namespace {
constexpr std::string_view ALIASES[] = {"remove attribute", "delete the line property"};
}  // namespace

std::string_view RemoveLineAttribute::label() { return "Take an item attribute off a line"; }
std::string_view RemoveLineAttribute::doc() { return " Takes one item attribute off a line.\n"; }
std::span<const std::string_view> RemoveLineAttribute::aliases() { return ALIASES; }
std::span<const std::string_view> RemoveLineAttribute::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveLineAttribute& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    const auto k = TOVIK_TRY(positions::find_attribute(read.invoice.lines[at], record.name));
    return header_util::delete_instance(run, fmt::format("/BG-25[{}]/BG-31/BG-32[{}]", at, k));
}

std::string headline(const RemoveLineAttribute& record) {
    return fmt::format("Remove an attribute from line {}", record.line.id);
}

std::vector<action::Argument> arguments(const RemoveLineAttribute& record) {
    return {action::Argument::plain(record.name)};
}

}  // namespace tovik_commands::meta::remove_line_attribute
