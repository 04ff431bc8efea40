#pragma once

// The argument record of `remove_line_classification` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::remove_line_classification {

struct RemoveLineClassification {
    line::LineRef line;
    std::string identifier;

    static constexpr std::string_view NAME = "RemoveLineClassification";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("identifier", self.identifier,
          action::FieldInfo{.description = "The identifier the classification stands under.",
                            .term = "BT-158"});
    }
    TOVIK_ACTION_RECORD("remove_line_classification", Lines, 3);
};

TOVIK_ACTION_OPERATIONS(RemoveLineClassification);

}  // namespace tovik_commands::meta::remove_line_classification
