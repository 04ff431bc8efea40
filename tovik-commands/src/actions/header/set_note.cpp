// `set_note`: change a note on the invoice.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_note.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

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
std::string Refused::message() const {
    return fmt::format("there is no note {}, the invoice carries {}", text::ordinal(at), notes);
}
std::expected<void, MetaError> apply(const SetNote& r, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    const auto count = read.invoice.notes.size();
    if (r.at >= count)
        return std::unexpected(MetaError::refused(Refused{Refused::Kind::NoSuchNote, r.at, count}));
    const auto note = hu::trimmed(r.note);
    if (note.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-22"}});
    const auto key = fmt::format("/BG-1[{}]", r.at);
    TOVIK_TRY_VOID(run.set(key + "/BT-22", note, Subject::given("BT-22")));
    if (!r.subject_code) return {};
    return hu::put(run, key + "/BT-21", *r.subject_code, "BT-21");
}
std::string headline(const SetNote& r) {
    return fmt::format("Change note {}", text::ordinal(r.at));
}
std::vector<Argument> arguments(const SetNote& r) {
    std::vector<Argument> out{Argument::plain(hu::trimmed(r.note))};
    if (hu::counts(r.subject_code)) out.push_back(Argument::plain(hu::trimmed(*r.subject_code)));
    return out;
}

}  // namespace tovik_commands::meta::set_note
