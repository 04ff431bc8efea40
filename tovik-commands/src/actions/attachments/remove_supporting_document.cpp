// `remove_supporting_document`: remove a supporting document.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_supporting_document.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::remove_supporting_document {

namespace hu = header_util;
using action::Argument;

std::string_view RemoveSupportingDocument::label() { return "Remove a supporting document"; }
std::string_view RemoveSupportingDocument::doc() {
    return " Takes one supporting document off the invoice.\n";
}
std::span<const std::string_view> RemoveSupportingDocument::aliases() {
    static constexpr std::string_view ALIASES[] = {"remove attachment", "delete enclosure",
                                                   "remove document"};
    return ALIASES;
}
std::span<const std::string_view> RemoveSupportingDocument::fixes() { return {}; }
std::string Refused::message() const {
    return fmt::format("there is no document {}, the invoice carries {}", text::ordinal(at),
                       documents);
}
std::expected<void, MetaError> apply(const RemoveSupportingDocument& r, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    const auto count = read.invoice.supporting_documents.size();
    if (r.at >= count)
        return std::unexpected(
            MetaError::refused(Refused{Refused::Kind::NoSuchDocument, r.at, count}));
    return hu::delete_instance(run, fmt::format("/BG-24[{}]", r.at));
}
std::string headline(const RemoveSupportingDocument& r) {
    return fmt::format("Remove document {}", text::ordinal(r.at));
}
std::vector<Argument> arguments(const RemoveSupportingDocument&) { return {}; }

}  // namespace tovik_commands::meta::remove_supporting_document
