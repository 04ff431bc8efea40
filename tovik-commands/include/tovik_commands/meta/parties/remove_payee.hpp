#pragma once

// The argument record of `remove_payee` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::remove_payee {

struct RemovePayee {
    static constexpr std::string_view NAME = "RemovePayee";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    TOVIK_ACTION_RECORD("remove_payee", Parties, 3);
};

TOVIK_ACTION_OPERATIONS(RemovePayee);

}  // namespace tovik_commands::meta::remove_payee
