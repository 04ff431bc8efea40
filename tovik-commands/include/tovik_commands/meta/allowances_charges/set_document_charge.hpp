#pragma once

// The argument record of `set_document_charge` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/allowance_charge.hpp>

namespace tovik_commands::meta::set_document_charge {

struct SetDocumentCharge {
    std::size_t at = 0;
    TOVIK_DOCUMENT_ENTRY_FIELDS;

    static constexpr std::string_view NAME = "SetDocumentCharge";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-21"});
        allowance_charge::visit_fields(
            self, v, allowance_charge::DOCUMENT_CHARGE_FIELDS,
            {.base_amount = "An empty text removes the base amount; a field that is not "
                            "named\nstays as it is.",
             .reason = "BR-38: the charge carries this or the reason code, or both."});
    }
    TOVIK_ACTION_RECORD("set_document_charge", AllowancesCharges, 2);
};

TOVIK_ACTION_OPERATIONS(SetDocumentCharge);

}  // namespace tovik_commands::meta::set_document_charge
