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
        v("start_date", self.start_date,
          action::FieldInfo{
              .description = "", .term = "BT-73", .index_of = "", .group = "", .picks = ""});
        v("end_date", self.end_date,
          action::FieldInfo{
              .description = "", .term = "BT-74", .index_of = "", .group = "", .picks = ""});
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
        v("line1", self.line1,
          action::FieldInfo{
              .description = "", .term = "BT-75", .index_of = "", .group = "", .picks = ""});
        v("line2", self.line2,
          action::FieldInfo{
              .description = "", .term = "BT-76", .index_of = "", .group = "", .picks = ""});
        v("line3", self.line3,
          action::FieldInfo{
              .description = "", .term = "BT-165", .index_of = "", .group = "", .picks = ""});
        v("city", self.city,
          action::FieldInfo{
              .description = "", .term = "BT-77", .index_of = "", .group = "", .picks = ""});
        v("post_code", self.post_code,
          action::FieldInfo{
              .description = "", .term = "BT-78", .index_of = "", .group = "", .picks = ""});
        v("country_subdivision", self.country_subdivision,
          action::FieldInfo{
              .description = "", .term = "BT-79", .index_of = "", .group = "", .picks = ""});
        v("country", self.country,
          action::FieldInfo{
              .description = "", .term = "BT-80", .index_of = "", .group = "", .picks = ""});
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
        v("deliver_to_name", self.deliver_to_name,
          action::FieldInfo{
              .description = "", .term = "BT-70", .index_of = "", .group = "", .picks = ""});
        v("location_identifier", self.location_identifier,
          action::FieldInfo{
              .description = "", .term = "BT-71", .index_of = "", .group = "", .picks = ""});
        v("location_identifier_scheme", self.location_identifier_scheme,
          action::FieldInfo{
              .description = "", .term = "BT-71-1", .index_of = "", .group = "", .picks = ""});
        v("actual_delivery_date", self.actual_delivery_date,
          action::FieldInfo{
              .description = "", .term = "BT-72", .index_of = "", .group = "", .picks = ""});
        v("period", self.period,
          action::FieldInfo{
              .description = "Left out, it stays; with two empty dates it falls away.",
              .term = "",
              .index_of = "",
              .group = "BG-14",
              .picks = ""});
        v("address", self.address,
          action::FieldInfo{.description = "Left out, it stays.",
                            .term = "",
                            .index_of = "",
                            .group = "BG-15",
                            .picks = ""});
    }
    TOVIK_ACTION_RECORD("set_delivery", Delivery, 0);
};

TOVIK_ACTION_OPERATIONS(SetDelivery);

}  // namespace tovik_commands::meta::set_delivery
