#pragma once

// The argument record of `set_note` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_note {

struct SetNote {
    std::size_t at = 0;
    std::optional<std::string> subject_code;
    std::string note;

    static constexpr std::string_view NAME = "SetNote";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-1"});
        v("subject_code", self.subject_code,
          action::FieldInfo{
              .description =
                  "Left out, the code stays; an empty text takes it out. UBL has no\nsuch code.",
              .term = "BT-21"});
        v("note", self.note, action::FieldInfo{.term = "BT-22"});
    }
    TOVIK_ACTION_RECORD("set_note", Document, 2);
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { NoSuchNote };
    Kind kind = Kind::NoSuchNote;
    std::size_t at{};
    std::size_t notes{};
    std::string message() const;
};

TOVIK_ACTION_OPERATIONS(SetNote);

}  // namespace tovik_commands::meta::set_note
