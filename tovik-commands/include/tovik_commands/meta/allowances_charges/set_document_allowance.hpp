#pragma once

// The argument record of `set_document_allowance` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/allowance_charge.hpp>

namespace tovik_commands::meta::set_document_allowance {

struct SetDocumentAllowance {
    std::size_t at = 0;
    TOVIK_DOCUMENT_ENTRY_FIELDS;

    static constexpr std::string_view NAME = "SetDocumentAllowance";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-20"});
        allowance_charge::visit_fields(
            self, v, allowance_charge::DOCUMENT_ALLOWANCE_FIELDS,
            {.base_amount = "An empty text removes the base amount; a field that is not "
                            "named\nstays as it is.",
             .reason = "BR-33: the allowance carries this or the reason code, or both."});
    }
    TOVIK_ACTION_RECORD("set_document_allowance", AllowancesCharges, 2);
};

TOVIK_ACTION_OPERATIONS(SetDocumentAllowance);

}  // namespace tovik_commands::meta::set_document_allowance
