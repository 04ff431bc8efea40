#pragma once

// The argument record of `set_currency` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_currency {

struct SetCurrency {
    std::string currency;

    static constexpr std::string_view NAME = "SetCurrency";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("currency", self.currency,
          action::FieldInfo{
              .description = "", .term = "BT-5", .index_of = "", .group = "", .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_currency";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetCurrency& record, Run& run);
std::string headline(const SetCurrency& record);
std::vector<action::Argument> arguments(const SetCurrency& record);

}  // namespace tovik_commands::meta::set_currency
