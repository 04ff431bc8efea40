#pragma once

// The argument record of `add_credit_transfer` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/entries.hpp>

namespace tovik_commands::meta::add_credit_transfer {

struct AddCreditTransfer {
    TOVIK_CREDIT_TRANSFER_FIELDS;

    static constexpr std::string_view NAME = "AddCreditTransfer";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        entries::visit_credit_transfer(self, v, {});
    }
    TOVIK_ACTION_RECORD("add_credit_transfer", Payment, 0);
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { NoPaymentMeans, SecondAccount };
    Kind kind = Kind::NoPaymentMeans;
    std::string message() const;
};

TOVIK_ACTION_OPERATIONS(AddCreditTransfer);

}  // namespace tovik_commands::meta::add_credit_transfer
