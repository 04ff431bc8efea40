#pragma once

// The argument record of `set_buyer_identifier` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_buyer_identifier {

struct SetBuyerIdentifier {
    std::optional<std::string> identifier;
    std::optional<std::string> identifier_scheme;

    static constexpr std::string_view NAME = "SetBuyerIdentifier";
    static constexpr std::string_view DESCRIPTION =
        "A field the call does not name stays as it is. An empty text takes the\nidentifier out, "
        "and its scheme with it.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("identifier", self.identifier, action::FieldInfo{.term = "BT-46"});
        v("identifier_scheme", self.identifier_scheme, action::FieldInfo{.term = "BT-46-1"});
    }
    TOVIK_ACTION_RECORD("set_buyer_identifier", Parties, 2);
};

TOVIK_ACTION_OPERATIONS(SetBuyerIdentifier);

}  // namespace tovik_commands::meta::set_buyer_identifier
