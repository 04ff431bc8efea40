// `remove_line_classification`: take one item classification off a line.

#include <cstddef>
#include <optional>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/remove_line_classification.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"
#include "actions/shared/positions.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta::remove_line_classification {

namespace {
constexpr std::string_view ALIASES[] = {"remove classification", "delete commodity code"};
}  // namespace

std::string_view RemoveLineClassification::label() {
    return "Take an item classification off a line";
}
std::string_view RemoveLineClassification::doc() {
    return " Takes one item classification off a line.\n";
}
std::span<const std::string_view> RemoveLineClassification::aliases() { return ALIASES; }
std::span<const std::string_view> RemoveLineClassification::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveLineClassification& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    const auto& line = read.invoice.lines[at];
    using Identifier = tovik_format_en16931::value::Value;
    std::span<const Identifier> identifiers;
    if (line.item) identifiers = line.item->classification_identifiers;
    const auto found = TOVIK_TRY(
        positions::only(positions::CLASSIFICATIONS, std::string(text::trim(record.identifier)),
                        identifiers, [](const Identifier& id) { return &id.text; }));
    auto done = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteValue{
                             fmt::format("/BG-25[{}]/BG-31/BT-158#{}", at, found)}},
                         Subject::structure());
    if (!done) return std::unexpected(std::move(done).error());
    return {};
}

std::string headline(const RemoveLineClassification& record) {
    return fmt::format("Remove the classification from line {}", record.line.id);
}

std::vector<action::Argument> arguments(const RemoveLineClassification& record) {
    return {action::Argument::plain(record.identifier)};
}

}  // namespace tovik_commands::meta::remove_line_classification
