#pragma once

// The argument record of `remove_credit_transfer` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::remove_credit_transfer {

struct RemoveCreditTransfer {
    std::size_t at = 0;

    static constexpr std::string_view NAME = "RemoveCreditTransfer";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at,
          action::FieldInfo{
              .description = "", .term = "", .index_of = "BG-17", .group = "", .picks = ""});
    }
    static constexpr std::string_view TOOL = "remove_credit_transfer";
    static constexpr action::Family FAMILY = action::Family::Payment;
    static constexpr std::uint8_t PRIORITY = 3;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { NoSuchAccount };
    Kind kind = Kind::NoSuchAccount;
    std::size_t at{};
    std::size_t accounts{};
    std::string message() const;
};

std::expected<void, MetaError> apply(const RemoveCreditTransfer& record, Run& run);
std::string headline(const RemoveCreditTransfer& record);
std::vector<action::Argument> arguments(const RemoveCreditTransfer& record);

}  // namespace tovik_commands::meta::remove_credit_transfer
