#pragma once

// The argument record of `add_line` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::add_line {

struct AddLine {
  std::string identifier;
  std::string name;
  std::string quantity;
  std::string unit;
  std::string net_price;
  std::string vat_category;
  std::optional<std::string> vat_rate;

  static constexpr std::string_view NAME = "AddLine";
  template <class Self, class Visitor>
  static void visit(Self &self, Visitor &v) {
    v("identifier", self.identifier, action::FieldInfo{});
    v("name", self.name, action::FieldInfo{});
    v("quantity", self.quantity, action::FieldInfo{});
    v("unit", self.unit, action::FieldInfo{});
    v("net_price", self.net_price, action::FieldInfo{});
    v("vat_category", self.vat_category, action::FieldInfo{});
    v("vat_rate", self.vat_rate, action::FieldInfo{});
  }
  static constexpr std::string_view TOOL = "add_line";
  static constexpr action::Family FAMILY = action::Family::Lines;
  static constexpr std::uint8_t PRIORITY = 0;
  static std::string_view label();
  static std::string_view doc();
  static std::span<const std::string_view> aliases();
  static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const AddLine &record, Run &run);
std::string headline(const AddLine &record);
std::vector<action::Argument> arguments(const AddLine &record);

} // namespace tovik_commands::meta::add_line
