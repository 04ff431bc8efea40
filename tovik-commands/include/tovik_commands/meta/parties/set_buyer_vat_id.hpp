#pragma once

// The argument record of `set_buyer_vat_id` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_buyer_vat_id {

struct SetBuyerVatId {
    std::optional<std::string> vat_identifier;

    static constexpr std::string_view NAME = "SetBuyerVatId";
    static constexpr std::string_view DESCRIPTION =
        "Left out, the identifier stays as it is; an empty text clears it.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("vat_identifier", self.vat_identifier, action::FieldInfo{.term = "BT-48"});
    }
    TOVIK_ACTION_RECORD("set_buyer_vat_id", Parties, 0);
};

TOVIK_ACTION_OPERATIONS(SetBuyerVatId);

}  // namespace tovik_commands::meta::set_buyer_vat_id
