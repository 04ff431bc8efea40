// `remove_document_allowance`: takes one allowance off the document level.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_document_allowance.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

namespace tovik_commands::meta::remove_document_allowance {

namespace {
constexpr std::string_view ALIASES[] = {"remove discount", "delete allowance", "remove deduction"};

struct Refused {
    std::size_t at = 0;
    std::size_t allowances = 0;
    std::string message() const {
        return fmt::format("there is no allowance {}, the invoice carries {}", at + 1, allowances);
    }
};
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
    const auto invoice = TOVIK_TRY(run.invoice());
    const std::size_t count = invoice->allowances.size();
    if (record.at >= count) return std::unexpected(MetaError::refused(Refused{record.at, count}));
    auto removed = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteInstance{
                                fmt::format("/BG-20[{}]", record.at)}},
                            Subject::structure());
    if (!removed) return std::unexpected(removed.error());
    return {};
}

std::string headline(const RemoveDocumentAllowance& record) {
    return fmt::format("Remove allowance {}", record.at + 1);
}

std::vector<action::Argument> arguments(const RemoveDocumentAllowance&) { return {}; }

}  // namespace tovik_commands::meta::remove_document_allowance
