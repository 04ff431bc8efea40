#pragma once

// The argument record of `set_accounting_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_accounting_reference {

struct SetAccountingReference {
    std::string buyer_accounting_reference;

    static constexpr std::string_view NAME = "SetAccountingReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("buyer_accounting_reference", self.buyer_accounting_reference,
          action::FieldInfo{.description = "An empty text removes the accounting reference.",
                            .term = "BT-19"});
    }
    TOVIK_ACTION_RECORD("set_accounting_reference", Document, 1);
};

TOVIK_ACTION_OPERATIONS(SetAccountingReference);

}  // namespace tovik_commands::meta::set_accounting_reference
