#pragma once

// The argument record of `set_due_date` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_due_date {

struct SetDueDate {
    std::string due_date;

    static constexpr std::string_view NAME = "SetDueDate";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("due_date", self.due_date,
          action::FieldInfo{.description = "An empty text removes the due date.",
                            .term = "BT-9",
                            .index_of = "",
                            .group = "",
                            .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_due_date";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetDueDate& record, Run& run);
std::string headline(const SetDueDate& record);
std::vector<action::Argument> arguments(const SetDueDate& record);

}  // namespace tovik_commands::meta::set_due_date
