#pragma once

// The argument record of `set_remittance_information` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_remittance_information {

struct SetRemittanceInformation {
    std::string remittance_information;

    static constexpr std::string_view NAME = "SetRemittanceInformation";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("remittance_information", self.remittance_information,
          action::FieldInfo{.description = "An empty text removes the remittance information.",
                            .term = "BT-83"});
    }
    TOVIK_ACTION_RECORD("set_remittance_information", Payment, 1);
};

TOVIK_ACTION_OPERATIONS(SetRemittanceInformation);

}  // namespace tovik_commands::meta::set_remittance_information
