// `set_line_order_reference`: sets or clears the reference to the order line.

#include <optional>
#include <string>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_order_reference.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_line_order_reference {

namespace {
constexpr std::string_view ALIASES[] = {"order line", "line of the order", "order line number"};
}  // namespace

std::string_view SetLineOrderReference::label() {
    return "Set or empty the reference to the order line";
}
std::string_view SetLineOrderReference::doc() {
    return " Sets or clears the reference to the order line.\n";
}
std::span<const std::string_view> SetLineOrderReference::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineOrderReference::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineOrderReference& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    return run.set(fmt::format("/BG-25[{}]/BT-132", at), text::trim(record.order_line_reference),
                   Subject::given("BT-132"));
}

std::string headline(const SetLineOrderReference& record) {
    return fmt::format("Change line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineOrderReference& record) {
    const std::string_view given = text::trim(record.order_line_reference);
    return {action::Argument::plain(given.empty() ? std::string("Bestellposition entfernt")
                                                  : fmt::format("Bestellposition {}", given))};
}

}  // namespace tovik_commands::meta::set_line_order_reference
