#pragma once

// The argument record of `add_document_allowance` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/allowance_charge.hpp>

namespace tovik_commands::meta::add_document_allowance {

struct AddDocumentAllowance {
    TOVIK_DOCUMENT_ENTRY_FIELDS;

    static constexpr std::string_view NAME = "AddDocumentAllowance";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        allowance_charge::visit_fields(
            self, v, allowance_charge::DOCUMENT_ALLOWANCE_FIELDS,
            {.reason = "BR-33: the allowance carries this or the reason code, or both."});
    }
    TOVIK_ACTION_RECORD("add_document_allowance", AllowancesCharges, 1);
};

TOVIK_ACTION_OPERATIONS(AddDocumentAllowance);

}  // namespace tovik_commands::meta::add_document_allowance
