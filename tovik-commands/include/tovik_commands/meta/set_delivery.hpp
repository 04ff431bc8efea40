#pragma once

// The argument record of `set_delivery` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_delivery {

struct DeliveryPeriod {
  std::optional<std::string> start_date;
  std::optional<std::string> end_date;

  static constexpr std::string_view NAME = "DeliveryPeriod";
  template <class Self, class Visitor>
  static void visit(Self &self, Visitor &v) {
    v("start_date", self.start_date, action::FieldInfo{});
    v("end_date", self.end_date, action::FieldInfo{});
  }
};

struct DeliveryAddress {
  std::optional<std::string> line1;
  std::optional<std::string> line2;
  std::optional<std::string> line3;
  std::optional<std::string> city;
  std::optional<std::string> post_code;
  std::optional<std::string> country_subdivision;
  std::string country;

  static constexpr std::string_view NAME = "DeliveryAddress";
  template <class Self, class Visitor>
  static void visit(Self &self, Visitor &v) {
    v("line1", self.line1, action::FieldInfo{});
    v("line2", self.line2, action::FieldInfo{});
    v("line3", self.line3, action::FieldInfo{});
    v("city", self.city, action::FieldInfo{});
    v("post_code", self.post_code, action::FieldInfo{});
    v("country_subdivision", self.country_subdivision, action::FieldInfo{});
    v("country", self.country, action::FieldInfo{});
  }
};

struct SetDelivery {
  std::optional<std::string> deliver_to_name;
  std::optional<std::string> location_identifier;
  std::optional<std::string> location_identifier_scheme;
  std::optional<std::string> actual_delivery_date;
  std::optional<DeliveryPeriod> period;
  std::optional<DeliveryAddress> address;

  static constexpr std::string_view NAME = "SetDelivery";
  template <class Self, class Visitor>
  static void visit(Self &self, Visitor &v) {
    v("deliver_to_name", self.deliver_to_name, action::FieldInfo{});
    v("location_identifier", self.location_identifier, action::FieldInfo{});
    v("location_identifier_scheme", self.location_identifier_scheme,
      action::FieldInfo{});
    v("actual_delivery_date", self.actual_delivery_date, action::FieldInfo{});
    v("period", self.period, action::FieldInfo{.group = "BG-14"});
    v("address", self.address, action::FieldInfo{.group = "BG-15"});
  }
  static constexpr std::string_view TOOL = "set_delivery";
  static constexpr action::Family FAMILY = action::Family::Delivery;
  static constexpr std::uint8_t PRIORITY = 0;
  static std::string_view label();
  static std::string_view doc();
  static std::span<const std::string_view> aliases();
  static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetDelivery &record, Run &run);
std::string headline(const SetDelivery &record);
std::vector<action::Argument> arguments(const SetDelivery &record);

} // namespace tovik_commands::meta::set_delivery
