#pragma once

// The argument record of `set_credit_transfer` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_credit_transfer {

struct SetCreditTransfer {
    std::size_t at = 0;
    std::string account_identifier;
    std::optional<std::string> account_name;
    std::optional<std::string> service_provider_identifier;

    static constexpr std::string_view NAME = "SetCreditTransfer";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-17"});
        v("account_identifier", self.account_identifier, action::FieldInfo{.term = "BT-84"});
        v("account_name", self.account_name,
          action::FieldInfo{
              .description =
                  "Absent leaves the account holder as it stands, an empty text removes\nit.",
              .term = "BT-85"});
        v("service_provider_identifier", self.service_provider_identifier,
          action::FieldInfo{
              .description = "Absent leaves the BIC as it stands, an empty text removes it.",
              .term = "BT-86"});
    }
    TOVIK_ACTION_RECORD("set_credit_transfer", Payment, 1);
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { NoSuchAccount };
    Kind kind = Kind::NoSuchAccount;
    std::size_t at{};
    std::size_t accounts{};
    std::string message() const;
};

TOVIK_ACTION_OPERATIONS(SetCreditTransfer);

}  // namespace tovik_commands::meta::set_credit_transfer
