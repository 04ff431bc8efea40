#pragma once

// The argument record of `set_tender_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_tender_reference {

struct SetTenderReference {
    std::string tender_or_lot_reference;

    static constexpr std::string_view NAME = "SetTenderReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("tender_or_lot_reference", self.tender_or_lot_reference,
          action::FieldInfo{.description = "An empty text removes the tender reference.",
                            .term = "BT-17"});
    }
    TOVIK_ACTION_RECORD("set_tender_reference", Document, 3);
};

TOVIK_ACTION_OPERATIONS(SetTenderReference);

}  // namespace tovik_commands::meta::set_tender_reference
