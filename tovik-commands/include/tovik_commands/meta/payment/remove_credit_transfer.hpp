#pragma once

// The argument record of `remove_credit_transfer` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::remove_credit_transfer {

struct RemoveCreditTransfer {
    std::size_t at = 0;

    static constexpr std::string_view NAME = "RemoveCreditTransfer";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-17"});
    }
    TOVIK_ACTION_RECORD("remove_credit_transfer", Payment, 3);
};

TOVIK_ACTION_OPERATIONS(RemoveCreditTransfer);

}  // namespace tovik_commands::meta::remove_credit_transfer
