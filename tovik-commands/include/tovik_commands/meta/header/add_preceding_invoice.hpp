#pragma once

// The argument record of `add_preceding_invoice` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::add_preceding_invoice {

struct AddPrecedingInvoice {
    std::string reference;
    std::optional<std::string> issue_date;

    static constexpr std::string_view NAME = "AddPrecedingInvoice";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("reference", self.reference, action::FieldInfo{.term = "BT-25"});
        v("issue_date", self.issue_date,
          action::FieldInfo{.description = "Without a date only the number stands there.",
                            .term = "BT-26"});
    }
    TOVIK_ACTION_RECORD("add_preceding_invoice", Document, 1);
};

TOVIK_ACTION_OPERATIONS(AddPrecedingInvoice);

}  // namespace tovik_commands::meta::add_preceding_invoice
