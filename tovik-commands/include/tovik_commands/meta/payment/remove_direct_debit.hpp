#pragma once

// The argument record of `remove_direct_debit` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::remove_direct_debit {

struct RemoveDirectDebit {
    static constexpr std::string_view NAME = "RemoveDirectDebit";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    TOVIK_ACTION_RECORD("remove_direct_debit", Payment, 3);
};

TOVIK_ACTION_OPERATIONS(RemoveDirectDebit);

}  // namespace tovik_commands::meta::remove_direct_debit
