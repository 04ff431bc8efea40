#pragma once

// The argument record of `set_vat_exemption_reason` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_vat_exemption_reason {

struct SetVatExemptionReason {
  std::string category;
  std::optional<std::string> rate;
  std::optional<std::string> exemption_reason;
  std::optional<std::string> exemption_reason_code;

  static constexpr std::string_view NAME = "SetVatExemptionReason";
  template <class Self, class Visitor>
  static void visit(Self &self, Visitor &v) {
    v("category", self.category, action::FieldInfo{});
    v("rate", self.rate, action::FieldInfo{});
    v("exemption_reason", self.exemption_reason, action::FieldInfo{});
    v("exemption_reason_code", self.exemption_reason_code, action::FieldInfo{});
  }
  static constexpr std::string_view TOOL = "set_vat_exemption_reason";
  static constexpr action::Family FAMILY = action::Family::Totals;
  static constexpr std::uint8_t PRIORITY = 1;
  static std::string_view label();
  static std::string_view doc();
  static std::span<const std::string_view> aliases();
  static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetVatExemptionReason &record,
                                     Run &run);
std::string headline(const SetVatExemptionReason &record);
std::vector<action::Argument> arguments(const SetVatExemptionReason &record);

} // namespace tovik_commands::meta::set_vat_exemption_reason
