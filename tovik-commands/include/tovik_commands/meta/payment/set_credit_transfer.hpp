#pragma once

// The argument record of `set_credit_transfer` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/entries.hpp>

namespace tovik_commands::meta::set_credit_transfer {

struct SetCreditTransfer {
    std::size_t at = 0;
    TOVIK_CREDIT_TRANSFER_FIELDS;

    static constexpr std::string_view NAME = "SetCreditTransfer";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-17"});
        entries::visit_credit_transfer(
            self, v,
            {.account_name =
                 "Absent leaves the account holder as it stands, an empty text removes\nit.",
             .service_provider_identifier =
                 "Absent leaves the BIC as it stands, an empty text removes it."});
    }
    TOVIK_ACTION_RECORD("set_credit_transfer", Payment, 1);
};

TOVIK_ACTION_OPERATIONS(SetCreditTransfer);

}  // namespace tovik_commands::meta::set_credit_transfer
