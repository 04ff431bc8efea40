#pragma once

// The argument record of `set_buyer_address` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_buyer_address {

struct SetBuyerAddress {
    std::optional<std::string> line1;
    std::optional<std::string> line2;
    std::optional<std::string> line3;
    std::optional<std::string> city;
    std::optional<std::string> post_code;
    std::optional<std::string> country_subdivision;
    std::string country;

    static constexpr std::string_view NAME = "SetBuyerAddress";
    static constexpr std::string_view DESCRIPTION =
        "The buyer's postal address. A field the call does not name stays as it\nis; an empty text "
        "takes it out.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line1", self.line1, action::FieldInfo{.term = "BT-50"});
        v("line2", self.line2, action::FieldInfo{.term = "BT-51"});
        v("line3", self.line3, action::FieldInfo{.term = "BT-163"});
        v("city", self.city, action::FieldInfo{.term = "BT-52"});
        v("post_code", self.post_code, action::FieldInfo{.term = "BT-53"});
        v("country_subdivision", self.country_subdivision, action::FieldInfo{.term = "BT-54"});
        v("country", self.country, action::FieldInfo{.term = "BT-55"});
    }
    TOVIK_ACTION_RECORD("set_buyer_address", Parties, 0);
};

TOVIK_ACTION_OPERATIONS(SetBuyerAddress);

}  // namespace tovik_commands::meta::set_buyer_address
