// `set_supporting_document`: change a supporting document.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/attachments/set_supporting_document.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/entries.hpp"
#include "actions/shared/header_util.hpp"
#include "actions/shared/positions.hpp"

namespace tovik_commands::meta::set_supporting_document {

namespace hu = header_util;
using action::Argument;

std::string_view SetSupportingDocument::label() { return "Change a supporting document"; }
std::string_view SetSupportingDocument::doc() {
    return " Changes one of the invoice's supporting documents.\n";
}
std::span<const std::string_view> SetSupportingDocument::aliases() {
    static constexpr std::string_view ALIASES[] = {"change attachment", "change enclosure",
                                                   "change document"};
    return ALIASES;
}
std::span<const std::string_view> SetSupportingDocument::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetSupportingDocument& r, Run& run) {
    const auto key = TOVIK_TRY(positions::existing(run, positions::SUPPORTING_DOCUMENTS, r.at));
    const auto read = TOVIK_TRY(hu::read(run));
    const auto& documents = read.invoice.supporting_documents;
    const auto reference = hu::trimmed(r.reference);
    if (reference.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-122"}});
    TOVIK_TRY_VOID(run.set(key + "/BT-122", reference, Subject::given("BT-122")));
    if (r.description) TOVIK_TRY_VOID(hu::put(run, key + "/BT-123", *r.description, "BT-123"));
    if (r.external_location)
        TOVIK_TRY_VOID(hu::put(run, key + "/BT-124", *r.external_location, "BT-124"));
    if (!r.attached_document && !r.attached_document_mime_code && !r.attached_document_filename)
        return {};
    const auto& current = documents[r.at];
    auto resulting = [](const std::optional<std::string>& given,
                        const tovik_format_en16931::terms::OptValue& now) {
        return given ? hu::trimmed(*given) : hu::value_text(now);
    };
    const auto content = resulting(r.attached_document, current.attached_document);
    const auto mime = resulting(r.attached_document_mime_code, current.attached_document_mime_code);
    const auto filename =
        resulting(r.attached_document_filename, current.attached_document_filename);
    TOVIK_TRY_VOID(hu::set_value(run, key + "/BT-125", {}, Subject::given("BT-125")));
    if (content.empty()) return {};
    TOVIK_TRY_VOID(run.set(key + "/BT-125", content, Subject::given("BT-125")));
    TOVIK_TRY_VOID(run.set(key + "/BT-125-1", mime, Subject::given("BT-125-1")));
    return run.set(key + "/BT-125-2", filename, Subject::given("BT-125-2"));
}
std::string headline(const SetSupportingDocument& r) {
    return fmt::format("Change document {}", text::ordinal(r.at));
}

std::vector<Argument> arguments(const SetSupportingDocument& r) {
    return entries::supporting_document_chips(r);
}

}  // namespace tovik_commands::meta::set_supporting_document
