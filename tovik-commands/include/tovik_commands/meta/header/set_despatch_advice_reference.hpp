#pragma once

// The argument record of `set_despatch_advice_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_despatch_advice_reference {

struct SetDespatchAdviceReference {
    std::string despatch_advice_reference;

    static constexpr std::string_view NAME = "SetDespatchAdviceReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("despatch_advice_reference", self.despatch_advice_reference,
          action::FieldInfo{.description = "An empty text removes the despatch advice.",
                            .term = "BT-16"});
    }
    TOVIK_ACTION_RECORD("set_despatch_advice_reference", Document, 3);
};

TOVIK_ACTION_OPERATIONS(SetDespatchAdviceReference);

}  // namespace tovik_commands::meta::set_despatch_advice_reference
