// `add_note`: attach a note to the invoice.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/add_note.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/entries.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::add_note {

namespace hu = header_util;
using action::Argument;

std::string_view AddNote::label() { return "Attach a note to the invoice"; }
std::string_view AddNote::doc() { return " Appends a free-text note to the invoice.\n"; }
std::span<const std::string_view> AddNote::aliases() {
    static constexpr std::string_view ALIASES[] = {"add note", "add remark", "free text",
                                                   "add comment"};
    return ALIASES;
}
std::span<const std::string_view> AddNote::fixes() { return {}; }
std::expected<void, MetaError> apply(const AddNote& r, Run& run) {
    const auto note = hu::trimmed(r.note);
    if (note.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-22"}});
    const auto key = TOVIK_TRY(run.create("/BG-1"));
    TOVIK_TRY_VOID(run.set(key + "/BT-22", note, Subject::given("BT-22")));
    if (!hu::counts(r.subject_code)) return {};
    return hu::put(run, key + "/BT-21", *r.subject_code, "BT-21");
}
std::string headline(const AddNote&) { return "Attach a note"; }
std::vector<Argument> arguments(const AddNote& r) { return entries::note_chips(r); }

}  // namespace tovik_commands::meta::add_note
