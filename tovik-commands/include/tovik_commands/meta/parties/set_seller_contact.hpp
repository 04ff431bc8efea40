#pragma once

// The argument record of `set_seller_contact` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_seller_contact {

struct SetSellerContact {
    std::optional<std::string> contact_point;
    std::optional<std::string> telephone;
    std::optional<std::string> email;

    static constexpr std::string_view NAME = "SetSellerContact";
    static constexpr std::string_view DESCRIPTION =
        "The seller's contact. A field the call does not name stays as it is; an\nempty text takes "
        "it out, and a contact with nothing left in it takes the\ngroup with it.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("contact_point", self.contact_point, action::FieldInfo{.term = "BT-41"});
        v("telephone", self.telephone, action::FieldInfo{.term = "BT-42"});
        v("email", self.email, action::FieldInfo{.term = "BT-43"});
    }
    TOVIK_ACTION_RECORD("set_seller_contact", Parties, 1);
};

TOVIK_ACTION_OPERATIONS(SetSellerContact);

}  // namespace tovik_commands::meta::set_seller_contact
