#pragma once

// The argument record of `add_seller_identifier` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::add_seller_identifier {

struct AddSellerIdentifier {
    std::string identifier;
    std::optional<std::string> identifier_scheme;

    static constexpr std::string_view NAME = "AddSellerIdentifier";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("identifier", self.identifier, action::FieldInfo{.term = "BT-29"});
        v("identifier_scheme", self.identifier_scheme, action::FieldInfo{.term = "BT-29-1"});
    }
    TOVIK_ACTION_RECORD("add_seller_identifier", Parties, 2);
};

TOVIK_ACTION_OPERATIONS(AddSellerIdentifier);

}  // namespace tovik_commands::meta::add_seller_identifier
