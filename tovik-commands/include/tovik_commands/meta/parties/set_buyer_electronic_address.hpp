#pragma once

// The argument record of `set_buyer_electronic_address` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_buyer_electronic_address {

struct SetBuyerElectronicAddress {
    std::optional<std::string> electronic_address;
    std::optional<std::string> electronic_address_scheme;

    static constexpr std::string_view NAME = "SetBuyerElectronicAddress";
    static constexpr std::string_view DESCRIPTION =
        "The buyer's electronic address. A field the call does not name stays as\nit is; an empty "
        "text clears the address, and the scheme goes with it.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("electronic_address", self.electronic_address, action::FieldInfo{.term = "BT-49"});
        v("electronic_address_scheme", self.electronic_address_scheme,
          action::FieldInfo{.term = "BT-49-1"});
    }
    TOVIK_ACTION_RECORD("set_buyer_electronic_address", Parties, 1);
};

TOVIK_ACTION_OPERATIONS(SetBuyerElectronicAddress);

}  // namespace tovik_commands::meta::set_buyer_electronic_address
