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
        v("account_identifier", self.account_identifier,
          action::FieldInfo{
              .description = "", .term = "BT-84", .index_of = "", .group = "", .picks = ""});
        v("account_name", self.account_name,
          action::FieldInfo{
              .description = "", .term = "BT-85", .index_of = "", .group = "", .picks = ""});
        v("service_provider_identifier", self.service_provider_identifier,
          action::FieldInfo{
              .description = "", .term = "BT-86", .index_of = "", .group = "", .picks = ""});
    }
    static constexpr std::string_view TOOL = "add_credit_transfer";
    static constexpr action::Family FAMILY = action::Family::Payment;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { NoPaymentMeans, SecondAccount };
    Kind kind = Kind::NoPaymentMeans;
    std::string message() const;
};

std::expected<void, MetaError> apply(const AddCreditTransfer& record, Run& run);
std::string headline(const AddCreditTransfer& record);
std::vector<action::Argument> arguments(const AddCreditTransfer& record);

}  // namespace tovik_commands::meta::add_credit_transfer
