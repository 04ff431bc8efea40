// `set_line_buyer_item_id`: sets or clears the buyer's item number on one line.

#include <optional>
#include <string>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_buyer_item_id.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_line_buyer_item_id {

namespace {
constexpr std::string_view ALIASES[] = {"item number of the customer", "customer item number",
                                        "order number of the item"};
}  // namespace

std::string_view SetLineBuyerItemId::label() { return "Set or empty the buyer's item number"; }
std::string_view SetLineBuyerItemId::doc() {
    return " Sets or clears the buyer's item number on one line.\n";
}
std::span<const std::string_view> SetLineBuyerItemId::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineBuyerItemId::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineBuyerItemId& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    return run.set(fmt::format("/BG-25[{}]/BG-31/BT-156", at), text::trim(record.buyer_identifier),
                   Subject::given("BT-156"));
}

std::string headline(const SetLineBuyerItemId& record) {
    return fmt::format("Change line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineBuyerItemId& record) {
    const std::string_view given = text::trim(record.buyer_identifier);
    return {action::Argument::plain(given.empty() ? std::string("buyer item number removed")
                                                  : fmt::format("buyer item number {}", given))};
}

}  // namespace tovik_commands::meta::set_line_buyer_item_id
