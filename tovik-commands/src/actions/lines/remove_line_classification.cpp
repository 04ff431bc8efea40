// `remove_line_classification`: take one item classification off a line.

#include <cstddef>
#include <optional>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_line_classification.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"
#include "actions/shared/header_util.hpp"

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

std::string Refused::message() const {
    return kind == Kind::NoSuchClassification
               ? fmt::format("the line has no classification {}", header_util::quoted(identifier))
               : fmt::format("the line has several classifications {}",
                             header_util::quoted(identifier));
}

std::expected<void, MetaError> apply(const RemoveLineClassification& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    const std::string identifier(text::trim(record.identifier));
    auto refuse = [&](Refused::Kind kind) {
        return std::unexpected(MetaError::refused(Refused{kind, identifier}));
    };
    const auto& line = read.invoice.lines[at];
    if (!line.item) return refuse(Refused::Kind::NoSuchClassification);
    std::optional<std::size_t> found;
    const auto& identifiers = line.item->classification_identifiers;
    for (std::size_t k = 0; k < identifiers.size(); ++k) {
        if (text::trim(identifiers[k].text) != identifier) continue;
        if (found) return refuse(Refused::Kind::AmbiguousClassification);
        found = k;
    }
    if (!found) return refuse(Refused::Kind::NoSuchClassification);
    auto done = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteValue{
                             fmt::format("/BG-25[{}]/BG-31/BT-158#{}", at, *found)}},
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
