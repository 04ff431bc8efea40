#pragma once

// The argument record of `set_payee` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_payee {

struct SetPayee {
    std::string name;
    std::optional<std::string> identifier;
    std::optional<std::string> identifier_scheme;
    std::optional<std::string> legal_registration_identifier;
    std::optional<std::string> legal_registration_scheme;

    static constexpr std::string_view NAME = "SetPayee";
    static constexpr std::string_view DESCRIPTION =
        "The name is required in this group; the other four fields stay as they\nare for as long "
        "as the call does not name them.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("name", self.name, action::FieldInfo{.term = "BT-59"});
        v("identifier", self.identifier, action::FieldInfo{.term = "BT-60"});
        v("identifier_scheme", self.identifier_scheme, action::FieldInfo{.term = "BT-60-1"});
        v("legal_registration_identifier", self.legal_registration_identifier,
          action::FieldInfo{.term = "BT-61"});
        v("legal_registration_scheme", self.legal_registration_scheme,
          action::FieldInfo{.term = "BT-61-1"});
    }
    TOVIK_ACTION_RECORD("set_payee", Parties, 3);
};

TOVIK_ACTION_OPERATIONS(SetPayee);

}  // namespace tovik_commands::meta::set_payee
