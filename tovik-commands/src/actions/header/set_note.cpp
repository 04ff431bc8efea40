// `set_note`: change a note on the invoice.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_note.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/entries.hpp"
#include "actions/shared/header_util.hpp"
#include "actions/shared/positions.hpp"

namespace tovik_commands::meta::set_note {

namespace hu = header_util;
using action::Argument;

std::string_view SetNote::label() { return "Change a note on the invoice"; }
std::string_view SetNote::doc() { return " Changes one of the invoice's notes.\n"; }
std::span<const std::string_view> SetNote::aliases() {
    static constexpr std::string_view ALIASES[] = {"change note", "change remark",
                                                   "change free text", "change comment"};
    return ALIASES;
}
std::span<const std::string_view> SetNote::fixes() { return {}; }
std::expected<void, MetaError> apply(const SetNote& r, Run& run) {
    const auto key = TOVIK_TRY(positions::existing(run, positions::NOTES, r.at));
    const auto note = hu::trimmed(r.note);
    if (note.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-22"}});
    TOVIK_TRY_VOID(run.set(key + "/BT-22", note, Subject::given("BT-22")));
    if (!r.subject_code) return {};
    return hu::put(run, key + "/BT-21", *r.subject_code, "BT-21");
}
std::string headline(const SetNote& r) {
    return fmt::format("Change note {}", text::ordinal(r.at));
}
std::vector<Argument> arguments(const SetNote& r) { return entries::note_chips(r); }

}  // namespace tovik_commands::meta::set_note
