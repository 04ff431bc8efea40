// `set_line_seller_item_id`: sets or clears the seller's item number on one line.

#include <optional>
#include <string>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_seller_item_id.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_line_seller_item_id {

namespace {
constexpr std::string_view ALIASES[] = {"item number", "own item number", "part number"};
}  // namespace

std::string_view SetLineSellerItemId::label() { return "Set or empty the seller's item number"; }
std::string_view SetLineSellerItemId::doc() {
    return " Sets or clears the seller's item number on one line.\n";
}
std::span<const std::string_view> SetLineSellerItemId::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineSellerItemId::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineSellerItemId& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    return run.set(fmt::format("/BG-25[{}]/BG-31/BT-155", at), text::trim(record.seller_identifier),
                   Subject::given("BT-155"));
}

std::string headline(const SetLineSellerItemId& record) {
    return fmt::format("Change line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineSellerItemId& record) {
    const std::string_view given = text::trim(record.seller_identifier);
    return {action::Argument::plain(given.empty() ? std::string("seller item number removed")
                                                  : fmt::format("seller item number {}", given))};
}

}  // namespace tovik_commands::meta::set_line_seller_item_id
