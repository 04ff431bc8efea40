#pragma once

// The argument record of `make_credit_note` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::make_credit_note {

struct MakeCreditNote {
    std::string number;
    std::optional<std::string> date;

    static constexpr std::string_view NAME = "MakeCreditNote";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("number", self.number,
          action::FieldInfo{
              .description = "The number of the credit note. The old number becomes the reference.",
              .term = "BT-1"});
        v("date", self.date,
          action::FieldInfo{
              .description =
                  "The day the credit note is issued. Without one it keeps the day the\ninvoice "
                  "was issued, which is the day the correction is dated to.",
              .term = "BT-2"});
    }
    TOVIK_ACTION_RECORD("make_credit_note", Kind, 0);
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { AlreadyCreditNote, SameNumber, NoNumber };
    Kind kind = Kind::AlreadyCreditNote;
    std::string number{};
    std::string message() const;
};

TOVIK_ACTION_OPERATIONS(MakeCreditNote);

}  // namespace tovik_commands::meta::make_credit_note
