// `remove_line_attribute`: take one item attribute off a line.

#include <cstddef>
#include <optional>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_line_attribute.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::remove_line_attribute {

namespace {
constexpr std::string_view ALIASES[] = {"remove attribute", "delete the line property"};

// The position of the one attribute of the line named `name` (trimmed).
std::expected<std::size_t, MetaError> find_attribute(
    const tovik_format_en16931::terms::lines::InvoiceLine& line, const std::string& name) {
    auto refuse = [&](Refused::Kind kind) {
        return std::unexpected(MetaError::refused(Refused{kind, name}));
    };
    if (!line.item) return refuse(Refused::Kind::NoSuchAttribute);
    std::optional<std::size_t> found;
    const auto& attributes = line.item->attributes;
    for (std::size_t k = 0; k < attributes.size(); ++k) {
        const auto& given = attributes[k].name;
        if (!given || text::trim(given->text) != name) continue;
        if (found) return refuse(Refused::Kind::AmbiguousAttribute);
        found = k;
    }
    if (!found) return refuse(Refused::Kind::NoSuchAttribute);
    return *found;
}
}  // namespace

std::string_view RemoveLineAttribute::label() { return "Take an item attribute off a line"; }
std::string_view RemoveLineAttribute::doc() { return " Takes one item attribute off a line.\n"; }
std::span<const std::string_view> RemoveLineAttribute::aliases() { return ALIASES; }
std::span<const std::string_view> RemoveLineAttribute::fixes() { return {}; }

std::string Refused::message() const {
    return kind == Kind::NoSuchAttribute
               ? fmt::format("the line has no attribute {}", header_util::quoted(name))
               : fmt::format("the line has several attributes {}", header_util::quoted(name));
}

std::expected<void, MetaError> apply(const RemoveLineAttribute& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    const auto k =
        TOVIK_TRY(find_attribute(read.invoice.lines[at], std::string(text::trim(record.name))));
    return header_util::delete_instance(run, fmt::format("/BG-25[{}]/BG-31/BG-32[{}]", at, k));
}

std::string headline(const RemoveLineAttribute& record) {
    return fmt::format("Remove an attribute from line {}", record.line.id);
}

std::vector<action::Argument> arguments(const RemoveLineAttribute& record) {
    return {action::Argument::plain(record.name)};
}

}  // namespace tovik_commands::meta::remove_line_attribute
