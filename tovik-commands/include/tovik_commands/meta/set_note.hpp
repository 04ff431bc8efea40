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
        v("at", self.at,
          action::FieldInfo{
              .description = "", .term = "", .index_of = "BG-1", .group = "", .picks = ""});
        v("subject_code", self.subject_code,
          action::FieldInfo{
              .description =
                  "Left out, the code stays; an empty text takes it out. UBL has no\nsuch code.",
              .term = "BT-21",
              .index_of = "",
              .group = "",
              .picks = ""});
        v("note", self.note,
          action::FieldInfo{
              .description = "", .term = "BT-22", .index_of = "", .group = "", .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_note";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { NoSuchNote };
    Kind kind = Kind::NoSuchNote;
    std::size_t at{};
    std::size_t notes{};
    std::string message() const;
};

std::expected<void, MetaError> apply(const SetNote& record, Run& run);
std::string headline(const SetNote& record);
std::vector<action::Argument> arguments(const SetNote& record);

}  // namespace tovik_commands::meta::set_note
