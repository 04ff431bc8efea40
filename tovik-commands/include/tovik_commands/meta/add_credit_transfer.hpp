#pragma once

// The argument record of `add_credit_transfer` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::add_credit_transfer {

struct AddCreditTransfer {
    std::string account_identifier;
    std::optional<std::string> account_name;
    std::optional<std::string> service_provider_identifier;

    static constexpr std::string_view NAME = "AddCreditTransfer";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("account_identifier", self.account_identifier, action::FieldInfo{.term = "BT-84"});
        v("account_name", self.account_name, action::FieldInfo{.term = "BT-85"});
        v("service_provider_identifier", self.service_provider_identifier,
          action::FieldInfo{.term = "BT-86"});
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
