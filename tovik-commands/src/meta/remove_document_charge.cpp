// `remove_document_charge`: takes one charge off the document level.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_document_charge.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

namespace tovik_commands::meta::remove_document_charge {

namespace {
constexpr std::string_view ALIASES[] = {"remove shipping cost", "delete charge", "remove fee"};

struct Refused {
    std::size_t at = 0;
    std::size_t charges = 0;
    std::string message() const {
        return fmt::format("there is no charge {}, the invoice carries {}", at + 1, charges);
    }
};
}  // namespace

std::string_view RemoveDocumentCharge::label() { return "Take back a charge on document level"; }
std::string_view RemoveDocumentCharge::doc() {
    return " Takes one charge off the document level.\n";
}
std::span<const std::string_view> RemoveDocumentCharge::aliases() { return ALIASES; }
std::span<const std::string_view> RemoveDocumentCharge::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveDocumentCharge& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    const std::size_t count = invoice->charges.size();
    if (record.at >= count) return std::unexpected(MetaError::refused(Refused{record.at, count}));
    auto removed = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteInstance{
                                fmt::format("/BG-21[{}]", record.at)}},
                            Subject::structure());
    if (!removed) return std::unexpected(removed.error());
    return {};
}

std::string headline(const RemoveDocumentCharge& record) {
    return fmt::format("Remove charge {}", record.at + 1);
}

std::vector<action::Argument> arguments(const RemoveDocumentCharge&) { return {}; }

}  // namespace tovik_commands::meta::remove_document_charge
