#pragma once

// The argument record of `set_buyer_address` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/address.hpp>

namespace tovik_commands::meta::set_buyer_address {

struct SetBuyerAddress {
    TOVIK_ADDRESS_FIELDS;

    static constexpr std::string_view NAME = "SetBuyerAddress";
    static constexpr std::string_view DESCRIPTION =
        "The buyer's postal address. A field the call does not name stays as it\nis; an empty text "
        "takes it out.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        address::visit_fields(self, v, address::BUYER);
    }
    TOVIK_ACTION_RECORD("set_buyer_address", Parties, 0);
};

TOVIK_ACTION_OPERATIONS(SetBuyerAddress);

}  // namespace tovik_commands::meta::set_buyer_address
