#pragma once

// The argument record of `set_invoice_number` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_invoice_number {

struct SetInvoiceNumber {
    std::string number;

    static constexpr std::string_view NAME = "SetInvoiceNumber";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("number", self.number, action::FieldInfo{.term = "BT-1"});
    }
    TOVIK_ACTION_RECORD("set_invoice_number", Document, 0);
};

TOVIK_ACTION_OPERATIONS(SetInvoiceNumber);

}  // namespace tovik_commands::meta::set_invoice_number
