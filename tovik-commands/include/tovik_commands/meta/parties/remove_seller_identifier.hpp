#pragma once

// The argument record of `remove_seller_identifier` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::remove_seller_identifier {

struct RemoveSellerIdentifier {
    std::size_t at = 0;

    static constexpr std::string_view NAME = "RemoveSellerIdentifier";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BT-29"});
    }
    TOVIK_ACTION_RECORD("remove_seller_identifier", Parties, 3);
};

TOVIK_ACTION_OPERATIONS(RemoveSellerIdentifier);

}  // namespace tovik_commands::meta::remove_seller_identifier
