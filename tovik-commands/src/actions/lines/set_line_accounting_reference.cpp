// `set_line_accounting_reference`: sets or clears the buyer's accounting reference for one line.

#include <optional>
#include <string>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_accounting_reference.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_line_accounting_reference {

namespace {
constexpr std::string_view ALIASES[] = {"cost centre of the line", "account assignment of the line",
                                        "accounting reference of the line"};
}  // namespace

std::string_view SetLineAccountingReference::label() {
    return "Set or empty the accounting reference of a line";
}
std::string_view SetLineAccountingReference::doc() {
    return " Sets or clears the buyer's accounting reference for one line.\n";
}
std::span<const std::string_view> SetLineAccountingReference::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineAccountingReference::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineAccountingReference& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    if (!record.buyer_accounting_reference) return {};
    return run.set(fmt::format("/BG-25[{}]/BT-133", at),
                   text::trim(*record.buyer_accounting_reference), Subject::given("BT-133"));
}

std::string headline(const SetLineAccountingReference& record) {
    return fmt::format("Set the accounting reference of line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineAccountingReference& record) {
    const std::string_view given = record.buyer_accounting_reference
                                       ? text::trim(*record.buyer_accounting_reference)
                                       : std::string_view();
    return {action::Argument::plain(given.empty() ? std::string("Buchungsreferenz entfernt")
                                                  : std::string(given))};
}

}  // namespace tovik_commands::meta::set_line_accounting_reference
