#pragma once

// The argument record of `remove_document_charge` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::remove_document_charge {

struct RemoveDocumentCharge {
    std::size_t at = 0;

    static constexpr std::string_view NAME = "RemoveDocumentCharge";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-21"});
    }
    TOVIK_ACTION_RECORD("remove_document_charge", AllowancesCharges, 2);
};

TOVIK_ACTION_OPERATIONS(RemoveDocumentCharge);

}  // namespace tovik_commands::meta::remove_document_charge
