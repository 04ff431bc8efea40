#pragma once

// The argument record of `remove_preceding_invoice` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::remove_preceding_invoice {

struct RemovePrecedingInvoice {
    std::size_t at = 0;

    static constexpr std::string_view NAME = "RemovePrecedingInvoice";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-3"});
    }
    TOVIK_ACTION_RECORD("remove_preceding_invoice", Document, 3);
};

TOVIK_ACTION_OPERATIONS(RemovePrecedingInvoice);

}  // namespace tovik_commands::meta::remove_preceding_invoice
