#pragma once

// The argument record of `set_rounding_amount` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_rounding_amount {

struct SetRoundingAmount {
    std::string rounding_amount;

    static constexpr std::string_view NAME = "SetRoundingAmount";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("rounding_amount", self.rounding_amount,
          action::FieldInfo{.description = "An empty text removes the rounding amount.",
                            .term = "BT-114"});
    }
    static constexpr std::string_view TOOL = "set_rounding_amount";
    static constexpr action::Family FAMILY = action::Family::Totals;
    static constexpr std::uint8_t PRIORITY = 3;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetRoundingAmount& record, Run& run);
std::string headline(const SetRoundingAmount& record);
std::vector<action::Argument> arguments(const SetRoundingAmount& record);

}  // namespace tovik_commands::meta::set_rounding_amount
