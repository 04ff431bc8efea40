#pragma once

// The argument record of `set_seller_address` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/address.hpp>

namespace tovik_commands::meta::set_seller_address {

struct SetSellerAddress {
    TOVIK_ADDRESS_FIELDS;

    static constexpr std::string_view NAME = "SetSellerAddress";
    static constexpr std::string_view DESCRIPTION =
        "The seller's postal address. A field the call does not name stays as it\nis; an empty "
        "text takes it out.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        address::visit_fields(self, v, address::SELLER);
    }
    TOVIK_ACTION_RECORD("set_seller_address", Parties, 1);
};

TOVIK_ACTION_OPERATIONS(SetSellerAddress);

}  // namespace tovik_commands::meta::set_seller_address
