// `remove_document_allowance`: takes one allowance off the document level.

#include <tovik_commands/meta.hpp>

#include <tovik_commands/meta/allowances_charges/remove_document_allowance.hpp>
#include "actions/shared/allowance_charge.hpp"
#include "framework/text.hpp"

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

namespace tovik_commands::meta::remove_document_allowance {

namespace {
constexpr std::string_view ALIASES[] = {"remove discount", "delete allowance", "remove deduction"};

}  // namespace

std::string_view RemoveDocumentAllowance::label() {
    return "Take back an allowance on document level";
}
std::string_view RemoveDocumentAllowance::doc() {
    return " Takes one allowance off the document level.\n";
}
std::span<const std::string_view> RemoveDocumentAllowance::aliases() { return ALIASES; }
std::span<const std::string_view> RemoveDocumentAllowance::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveDocumentAllowance& record, Run& run) {
    return allowance_charge::remove_document(run, allowance_charge::DOCUMENT_ALLOWANCE, record.at);
}

std::string headline(const RemoveDocumentAllowance& record) {
    return fmt::format("Remove allowance {}", text::ordinal(record.at));
}

std::vector<action::Argument> arguments(const RemoveDocumentAllowance&) { return {}; }

}  // namespace tovik_commands::meta::remove_document_allowance
