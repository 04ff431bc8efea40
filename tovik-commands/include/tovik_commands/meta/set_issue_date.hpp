#pragma once

// The argument record of `set_issue_date` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_issue_date {

struct SetIssueDate {
    std::string issue_date;

    static constexpr std::string_view NAME = "SetIssueDate";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("issue_date", self.issue_date,
          action::FieldInfo{
              .description = "", .term = "BT-2", .index_of = "", .group = "", .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_issue_date";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetIssueDate& record, Run& run);
std::string headline(const SetIssueDate& record);
std::vector<action::Argument> arguments(const SetIssueDate& record);

}  // namespace tovik_commands::meta::set_issue_date
