// `set_line_object`: sets or clears the identifier of the object one line refers to, and its
// scheme.

#include <optional>
#include <string>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_object.hpp>
#include <tovik_commands/meta/shared/identifier.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta::set_line_object {

namespace {
constexpr std::string_view ALIASES[] = {"object identifier of the line",
                                        "meter number of the line"};
}  // namespace

std::string_view SetLineObject::label() { return "Set the object identifier of a line"; }
std::string_view SetLineObject::doc() {
    return " Sets or clears the identifier of the object one line refers to, and its\n"
           " scheme.\n";
}
std::span<const std::string_view> SetLineObject::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineObject::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineObject& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    const auto& line = read.invoice.lines[at];
    const auto* current = line.object_identifier ? &*line.object_identifier : nullptr;
    const bool has_scheme = line.object_identifier_scheme.has_value();
    std::string now = current ? std::string(text::trim(current->text)) : std::string();
    // A scheme belongs to an identifier: when no identifier remains, the
    // scheme is not written, so none is left standing on its own.
    const std::string resulting =
        record.object_identifier ? std::string(text::trim(*record.object_identifier)) : now;
    const std::optional<std::string> scheme =
        resulting.empty() ? std::nullopt : record.object_identifier_scheme;
    return identifier::write(
        run, identifier::line_object(at),
        identifier::IdentifierValues{std::move(now), record.object_identifier, scheme, has_scheme});
}

std::string headline(const SetLineObject& record) {
    return fmt::format("Set the object identifier of line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineObject& record) {
    // A scheme given alone goes to the identifier the line has, which stays.
    if (!record.object_identifier && record.object_identifier_scheme)
        return {header_util::scheme_chip("Schema", *record.object_identifier_scheme)};
    const std::string_view given =
        record.object_identifier ? text::trim(*record.object_identifier) : std::string_view();
    return {action::Argument::plain(given.empty() ? std::string("Objektkennung entfernt")
                                                  : std::string(given))};
}

}  // namespace tovik_commands::meta::set_line_object
