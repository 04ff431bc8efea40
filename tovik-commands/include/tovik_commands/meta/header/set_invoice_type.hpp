#pragma once

// The argument record of `set_invoice_type` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_invoice_type {

struct SetInvoiceType {
    std::string type_code;

    static constexpr std::string_view NAME = "SetInvoiceType";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("type_code", self.type_code, action::FieldInfo{.term = "BT-3"});
    }
    TOVIK_ACTION_RECORD("set_invoice_type", Document, 1);
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { CreditNoteWantsItsOwnElement };
    Kind kind = Kind::CreditNoteWantsItsOwnElement;
    std::string message() const;
};

TOVIK_ACTION_OPERATIONS(SetInvoiceType);

}  // namespace tovik_commands::meta::set_invoice_type
