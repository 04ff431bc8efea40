#pragma once

// The argument record of `add_line_classification` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::add_line_classification {

struct AddLineClassification {
  line::LineRef line;
  std::string identifier;
  std::string scheme;
  std::optional<std::string> scheme_version;

  static constexpr std::string_view NAME = "AddLineClassification";
  template <class Self, class Visitor>
  static void visit(Self &self, Visitor &v) {
    v("line", self.line, action::FieldInfo{});
    v("identifier", self.identifier, action::FieldInfo{});
    v("scheme", self.scheme, action::FieldInfo{});
    v("scheme_version", self.scheme_version, action::FieldInfo{});
  }
  static constexpr std::string_view TOOL = "add_line_classification";
  static constexpr action::Family FAMILY = action::Family::Lines;
  static constexpr std::uint8_t PRIORITY = 3;
  static std::string_view label();
  static std::string_view doc();
  static std::span<const std::string_view> aliases();
  static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const AddLineClassification &record,
                                     Run &run);
std::string headline(const AddLineClassification &record);
std::vector<action::Argument> arguments(const AddLineClassification &record);

} // namespace tovik_commands::meta::add_line_classification
