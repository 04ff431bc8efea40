#pragma once

// The argument record of `renumber_lines` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::renumber_lines {

struct RenumberLines {
    static constexpr std::string_view NAME = "RenumberLines";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    TOVIK_ACTION_RECORD("renumber_lines", Lines, 2);
};

TOVIK_ACTION_OPERATIONS(RenumberLines);

}  // namespace tovik_commands::meta::renumber_lines
