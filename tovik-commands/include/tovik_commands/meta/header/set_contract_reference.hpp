#pragma once

// The argument record of `set_contract_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_contract_reference {

struct SetContractReference {
    std::string contract_reference;

    static constexpr std::string_view NAME = "SetContractReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("contract_reference", self.contract_reference,
          action::FieldInfo{.description = "An empty text removes the contract reference.",
                            .term = "BT-12"});
    }
    TOVIK_ACTION_RECORD("set_contract_reference", Document, 2);
};

TOVIK_ACTION_OPERATIONS(SetContractReference);

}  // namespace tovik_commands::meta::set_contract_reference
