// `remove_supporting_document`: remove a supporting document.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/attachments/remove_supporting_document.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"
#include "actions/shared/positions.hpp"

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
std::expected<void, MetaError> apply(const RemoveSupportingDocument& r, Run& run) {
    return hu::delete_instance(
        run, TOVIK_TRY(positions::existing(run, positions::SUPPORTING_DOCUMENTS, r.at)));
}
std::string headline(const RemoveSupportingDocument& r) {
    return fmt::format("Remove document {}", text::ordinal(r.at));
}
std::vector<Argument> arguments(const RemoveSupportingDocument&) { return {}; }

}  // namespace tovik_commands::meta::remove_supporting_document
