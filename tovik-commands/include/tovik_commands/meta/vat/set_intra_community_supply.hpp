#pragma once

// The argument record of `set_intra_community_supply` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_intra_community_supply {

struct SetIntraCommunitySupply {
    std::string reason;

    static constexpr std::string_view NAME = "SetIntraCommunitySupply";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("reason", self.reason,
          action::FieldInfo{.description = "The sentence that is to stand on the invoice.",
                            .term = "BT-120"});
    }
    TOVIK_ACTION_RECORD("set_intra_community_supply", VatTreatment, 1);
};

TOVIK_ACTION_OPERATIONS(SetIntraCommunitySupply);

}  // namespace tovik_commands::meta::set_intra_community_supply
