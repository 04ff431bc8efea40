#pragma once

// The argument record of `set_delivery` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_delivery {

struct DeliveryPeriod {
    std::optional<std::string> start_date;
    std::optional<std::string> end_date;

    static constexpr std::string_view NAME = "DeliveryPeriod";
    static constexpr std::string_view DESCRIPTION = "One of the two dates is enough.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("start_date", self.start_date, action::FieldInfo{.term = "BT-73"});
        v("end_date", self.end_date, action::FieldInfo{.term = "BT-74"});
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
    static constexpr std::string_view DESCRIPTION =
        "A field left out stays, an empty text takes it out.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line1", self.line1, action::FieldInfo{.term = "BT-75"});
        v("line2", self.line2, action::FieldInfo{.term = "BT-76"});
        v("line3", self.line3, action::FieldInfo{.term = "BT-165"});
        v("city", self.city, action::FieldInfo{.term = "BT-77"});
        v("post_code", self.post_code, action::FieldInfo{.term = "BT-78"});
        v("country_subdivision", self.country_subdivision, action::FieldInfo{.term = "BT-79"});
        v("country", self.country, action::FieldInfo{.term = "BT-80"});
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
    static void visit(Self& self, Visitor& v) {
        v("deliver_to_name", self.deliver_to_name, action::FieldInfo{.term = "BT-70"});
        v("location_identifier", self.location_identifier, action::FieldInfo{.term = "BT-71"});
        v("location_identifier_scheme", self.location_identifier_scheme,
          action::FieldInfo{.term = "BT-71-1"});
        v("actual_delivery_date", self.actual_delivery_date, action::FieldInfo{.term = "BT-72"});
        v("period", self.period,
          action::FieldInfo{
              .description = "Left out, it stays; with two empty dates it falls away.",
              .group = "BG-14"});
        v("address", self.address,
          action::FieldInfo{.description = "Left out, it stays.", .group = "BG-15"});
    }
    TOVIK_ACTION_RECORD("set_delivery", Delivery, 0);
};

TOVIK_ACTION_OPERATIONS(SetDelivery);

}  // namespace tovik_commands::meta::set_delivery
