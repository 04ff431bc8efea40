#pragma once

// The argument record of `convert_currency` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::convert_currency {

struct ConvertCurrency {
  std::string currency;
  std::string rate;

  static constexpr std::string_view NAME = "ConvertCurrency";
  template <class Self, class Visitor>
  static void visit(Self &self, Visitor &v) {
    v("currency", self.currency, action::FieldInfo{});
    v("rate", self.rate, action::FieldInfo{});
  }
  static constexpr std::string_view TOOL = "convert_currency";
  static constexpr action::Family FAMILY = action::Family::Document;
  static constexpr std::uint8_t PRIORITY = 2;
  static std::string_view label();
  static std::string_view doc();
  static std::span<const std::string_view> aliases();
  static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const ConvertCurrency &record, Run &run);
std::string headline(const ConvertCurrency &record);
std::vector<action::Argument> arguments(const ConvertCurrency &record);

} // namespace tovik_commands::meta::convert_currency
