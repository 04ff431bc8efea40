// `set_line_standard_item_id`: sets or clears the standard item identifier of one line and its
// scheme.

#include <optional>
#include <string>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_standard_item_id.hpp>
#include <tovik_commands/meta/shared/identifier.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta::set_line_standard_item_id {

namespace {
constexpr std::string_view ALIASES[] = {"GTIN", "EAN", "standard item number", "barcode"};
}  // namespace

std::string_view SetLineStandardItemId::label() {
    return "Set the standard item identifier of a line";
}
std::string_view SetLineStandardItemId::doc() {
    return " Sets or clears the standard item identifier of one line and its scheme.\n";
}
std::span<const std::string_view> SetLineStandardItemId::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineStandardItemId::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineStandardItemId& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    const auto& item = read.invoice.lines[at].item;
    const auto* current = item && item->standard_identifier ? &*item->standard_identifier : nullptr;
    const bool has_scheme = item && item->standard_identifier_scheme.has_value();
    std::string now = current ? std::string(text::trim(current->text)) : std::string();
    // A scheme belongs to an identifier: when no identifier remains, the
    // scheme is not written, so none is left standing on its own.
    const std::string resulting =
        record.standard_identifier ? std::string(text::trim(*record.standard_identifier)) : now;
    const std::optional<std::string> scheme =
        resulting.empty() ? std::nullopt : record.standard_identifier_scheme;
    return identifier::write(run, identifier::line_standard(at),
                             identifier::IdentifierValues{
                                 std::move(now), record.standard_identifier, scheme, has_scheme});
}

std::string headline(const SetLineStandardItemId& record) {
    return fmt::format("Set the item identifier of line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineStandardItemId& record) {
    // A scheme given alone goes to the identifier the line has, which stays.
    if (!record.standard_identifier && record.standard_identifier_scheme)
        return {header_util::scheme_chip("Schema", *record.standard_identifier_scheme)};
    const std::string_view given =
        record.standard_identifier ? text::trim(*record.standard_identifier) : std::string_view();
    return {action::Argument::plain(given.empty() ? std::string("Artikelkennung entfernt")
                                                  : std::string(given))};
}

}  // namespace tovik_commands::meta::set_line_standard_item_id
