// `remove_note`: take a note off the invoice.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_note.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::remove_note {

namespace hu = header_util;
using action::Argument;

std::string_view RemoveNote::label() { return "Take a note off the invoice"; }
std::string_view RemoveNote::doc() { return " Takes one note off the invoice.\n"; }
std::span<const std::string_view> RemoveNote::aliases() {
    static constexpr std::string_view ALIASES[] = {"remove note", "delete remark",
                                                   "delete free text", "delete comment"};
    return ALIASES;
}
std::span<const std::string_view> RemoveNote::fixes() { return {}; }
std::string Refused::message() const {
    return fmt::format("there is no note {}, the invoice carries {}", text::ordinal(at), notes);
}
std::expected<void, MetaError> apply(const RemoveNote& r, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    const auto count = read.invoice.notes.size();
    if (r.at >= count)
        return std::unexpected(MetaError::refused(Refused{Refused::Kind::NoSuchNote, r.at, count}));
    return hu::delete_instance(run, fmt::format("/BG-1[{}]", r.at));
}
std::string headline(const RemoveNote& r) {
    return fmt::format("Remove note {}", text::ordinal(r.at));
}
std::vector<Argument> arguments(const RemoveNote&) { return {}; }

}  // namespace tovik_commands::meta::remove_note
