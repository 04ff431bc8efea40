#pragma once

// The argument record of `set_direct_debit` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_direct_debit {

struct SetDirectDebit {
    std::string mandate_reference;
    std::string creditor_identifier;
    std::string debited_account;

    static constexpr std::string_view NAME = "SetDirectDebit";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("mandate_reference", self.mandate_reference, action::FieldInfo{.term = "BT-89"});
        v("creditor_identifier", self.creditor_identifier, action::FieldInfo{.term = "BT-90"});
        v("debited_account", self.debited_account, action::FieldInfo{.term = "BT-91"});
    }
    TOVIK_ACTION_RECORD("set_direct_debit", Payment, 1);
};

TOVIK_ACTION_OPERATIONS(SetDirectDebit);

}  // namespace tovik_commands::meta::set_direct_debit
