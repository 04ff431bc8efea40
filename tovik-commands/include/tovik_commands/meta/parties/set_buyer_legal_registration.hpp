#pragma once

// The argument record of `set_buyer_legal_registration` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_buyer_legal_registration {

struct SetBuyerLegalRegistration {
    std::optional<std::string> legal_registration_identifier;
    std::optional<std::string> legal_registration_scheme;

    static constexpr std::string_view NAME = "SetBuyerLegalRegistration";
    static constexpr std::string_view DESCRIPTION =
        "A field the call does not name stays as it is. An empty text takes the\nnumber out, and "
        "its register with it.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("legal_registration_identifier", self.legal_registration_identifier,
          action::FieldInfo{.term = "BT-47"});
        v("legal_registration_scheme", self.legal_registration_scheme,
          action::FieldInfo{.term = "BT-47-1"});
    }
    TOVIK_ACTION_RECORD("set_buyer_legal_registration", Parties, 2);
};

TOVIK_ACTION_OPERATIONS(SetBuyerLegalRegistration);

}  // namespace tovik_commands::meta::set_buyer_legal_registration
