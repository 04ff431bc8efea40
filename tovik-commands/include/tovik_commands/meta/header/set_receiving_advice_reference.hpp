#pragma once

// The argument record of `set_receiving_advice_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_receiving_advice_reference {

struct SetReceivingAdviceReference {
    std::string receiving_advice_reference;

    static constexpr std::string_view NAME = "SetReceivingAdviceReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("receiving_advice_reference", self.receiving_advice_reference,
          action::FieldInfo{.description = "An empty text removes the receiving advice.",
                            .term = "BT-15"});
    }
    TOVIK_ACTION_RECORD("set_receiving_advice_reference", Document, 3);
};

TOVIK_ACTION_OPERATIONS(SetReceivingAdviceReference);

}  // namespace tovik_commands::meta::set_receiving_advice_reference
