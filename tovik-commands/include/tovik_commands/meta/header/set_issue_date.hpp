#pragma once

// The argument record of `set_issue_date` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_issue_date {

struct SetIssueDate {
    std::string issue_date;

    static constexpr std::string_view NAME = "SetIssueDate";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("issue_date", self.issue_date, action::FieldInfo{.term = "BT-2"});
    }
    TOVIK_ACTION_RECORD("set_issue_date", Document, 0);
};

TOVIK_ACTION_OPERATIONS(SetIssueDate);

}  // namespace tovik_commands::meta::set_issue_date
