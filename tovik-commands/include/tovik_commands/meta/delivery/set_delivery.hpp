#pragma once

// The argument record of `set_delivery` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/address.hpp>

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
    TOVIK_ADDRESS_FIELDS;

    static constexpr std::string_view NAME = "DeliveryAddress";
    static constexpr std::string_view DESCRIPTION =
        "A field left out stays, an empty text takes it out.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        address::visit_fields(self, v, address::DELIVERY);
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
