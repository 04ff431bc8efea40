#pragma once

// The argument record of `set_seller_registration` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_seller_registration {

struct SetSellerRegistration {
    std::optional<std::string> legal_registration_identifier;
    std::optional<std::string> tax_registration_identifier;
    std::optional<std::string> additional_legal_information;

    static constexpr std::string_view NAME = "SetSellerRegistration";
    static constexpr std::string_view DESCRIPTION =
        "A field the call does not name stays as it is; an empty text takes it\nout.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("legal_registration_identifier", self.legal_registration_identifier,
          action::FieldInfo{.term = "BT-30"});
        v("tax_registration_identifier", self.tax_registration_identifier,
          action::FieldInfo{.term = "BT-32"});
        v("additional_legal_information", self.additional_legal_information,
          action::FieldInfo{.term = "BT-33"});
    }
    TOVIK_ACTION_RECORD("set_seller_registration", Parties, 1);
};

TOVIK_ACTION_OPERATIONS(SetSellerRegistration);

}  // namespace tovik_commands::meta::set_seller_registration
