// `remove_document_charge`: takes one charge off the document level.

#include <tovik_commands/meta.hpp>

#include <tovik_commands/meta/allowances_charges/remove_document_charge.hpp>
#include "actions/shared/allowance_charge.hpp"
#include "framework/text.hpp"

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

namespace tovik_commands::meta::remove_document_charge {

namespace {
constexpr std::string_view ALIASES[] = {"remove shipping cost", "delete charge", "remove fee"};

}  // namespace

std::string_view RemoveDocumentCharge::label() { return "Take back a charge on document level"; }
std::string_view RemoveDocumentCharge::doc() {
    return " Takes one charge off the document level.\n";
}
std::span<const std::string_view> RemoveDocumentCharge::aliases() { return ALIASES; }
std::span<const std::string_view> RemoveDocumentCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveDocumentCharge& record, Run& run) {
    return allowance_charge::remove_document(run, allowance_charge::DOCUMENT_CHARGE, record.at);
}

std::string headline(const RemoveDocumentCharge& record) {
    return fmt::format("Remove charge {}", text::ordinal(record.at));
}

std::vector<action::Argument> arguments(const RemoveDocumentCharge&) { return {}; }

}  // namespace tovik_commands::meta::remove_document_charge
