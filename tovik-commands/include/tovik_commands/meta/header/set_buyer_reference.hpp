#pragma once

// The argument record of `set_buyer_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_buyer_reference {

struct SetBuyerReference {
    std::string buyer_reference;

    static constexpr std::string_view NAME = "SetBuyerReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("buyer_reference", self.buyer_reference,
          action::FieldInfo{.description = "An empty text removes the reference.",
                            .term = "BT-10"});
    }
    TOVIK_ACTION_RECORD("set_buyer_reference", Document, 0);
};

TOVIK_ACTION_OPERATIONS(SetBuyerReference);

}  // namespace tovik_commands::meta::set_buyer_reference
