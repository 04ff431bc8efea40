// `add_supporting_document`: attach a supporting document.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/attachments/add_supporting_document.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/entries.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::add_supporting_document {

namespace hu = header_util;
using action::Argument;

std::string_view AddSupportingDocument::label() { return "Attach a supporting document"; }
std::string_view AddSupportingDocument::doc() {
    return " Attaches a supporting document, by reference or as an embedded file.\n";
}
std::span<const std::string_view> AddSupportingDocument::aliases() {
    static constexpr std::string_view ALIASES[] = {
        "add attachment", "attach enclosure", "attach document", "attach proof", "attach receipt"};
    return ALIASES;
}
std::span<const std::string_view> AddSupportingDocument::fixes() { return {}; }
std::expected<void, MetaError> apply(const AddSupportingDocument& r, Run& run) {
    const auto reference = hu::trimmed(r.reference);
    if (reference.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-122"}});
    const auto key = TOVIK_TRY(run.create("/BG-24"));
    TOVIK_TRY_VOID(run.set(key + "/BT-122", reference, Subject::given("BT-122")));
    const std::pair<std::string_view, const std::optional<std::string>*> fields[] = {
        {"BT-123", &r.description},
        {"BT-124", &r.external_location},
        {"BT-125", &r.attached_document},
        {"BT-125-1", &r.attached_document_mime_code},
        {"BT-125-2", &r.attached_document_filename},
    };
    for (const auto& [term, value] : fields)
        TOVIK_TRY_VOID(
            hu::put(run, fmt::format("{}/{}", key, term), *value ? **value : std::string(), term));
    return {};
}
std::string headline(const AddSupportingDocument&) { return "Attach a document"; }

std::vector<Argument> arguments(const AddSupportingDocument& r) {
    return entries::supporting_document_chips(r);
}

}  // namespace tovik_commands::meta::add_supporting_document
