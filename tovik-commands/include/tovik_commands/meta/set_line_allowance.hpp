#pragma once

// The argument record of `set_line_allowance` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::set_line_allowance {

struct SetLineAllowance {
  line::LineRef line;
  std::size_t at = 0;
  std::string amount;
  std::optional<std::string> base_amount;
  std::optional<std::string> percentage;
  std::optional<std::string> reason;
  std::optional<std::string> reason_code;

  static constexpr std::string_view NAME = "SetLineAllowance";
  template <class Self, class Visitor>
  static void visit(Self &self, Visitor &v) {
    v("line", self.line, action::FieldInfo{});
    v("at", self.at, action::FieldInfo{});
    v("amount", self.amount, action::FieldInfo{});
    v("base_amount", self.base_amount, action::FieldInfo{});
    v("percentage", self.percentage, action::FieldInfo{});
    v("reason", self.reason, action::FieldInfo{});
    v("reason_code", self.reason_code, action::FieldInfo{});
  }
  static constexpr std::string_view TOOL = "set_line_allowance";
  static constexpr action::Family FAMILY = action::Family::Lines;
  static constexpr std::uint8_t PRIORITY = 2;
  static std::string_view label();
  static std::string_view doc();
  static std::span<const std::string_view> aliases();
  static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetLineAllowance &record, Run &run);
std::string headline(const SetLineAllowance &record);
std::vector<action::Argument> arguments(const SetLineAllowance &record);

} // namespace tovik_commands::meta::set_line_allowance
