#pragma once

// The argument record of `make_credit_note` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::make_credit_note {

struct MakeCreditNote {
  std::string number;
  std::optional<std::string> date;

  static constexpr std::string_view NAME = "MakeCreditNote";
  template <class Self, class Visitor>
  static void visit(Self &self, Visitor &v) {
    v("number", self.number, action::FieldInfo{});
    v("date", self.date, action::FieldInfo{});
  }
  static constexpr std::string_view TOOL = "make_credit_note";
  static constexpr action::Family FAMILY = action::Family::Kind;
  static constexpr std::uint8_t PRIORITY = 0;
  static std::string_view label();
  static std::string_view doc();
  static std::span<const std::string_view> aliases();
  static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const MakeCreditNote &record, Run &run);
std::string headline(const MakeCreditNote &record);
std::vector<action::Argument> arguments(const MakeCreditNote &record);

} // namespace tovik_commands::meta::make_credit_note
