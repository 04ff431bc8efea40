// `remove_note`: take a note off the invoice.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/remove_note.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"
#include "actions/shared/positions.hpp"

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
std::expected<void, MetaError> apply(const RemoveNote& r, Run& run) {
    return hu::delete_instance(run, TOVIK_TRY(positions::existing(run, positions::NOTES, r.at)));
}
std::string headline(const RemoveNote& r) {
    return fmt::format("Remove note {}", text::ordinal(r.at));
}
std::vector<Argument> arguments(const RemoveNote&) { return {}; }

}  // namespace tovik_commands::meta::remove_note
