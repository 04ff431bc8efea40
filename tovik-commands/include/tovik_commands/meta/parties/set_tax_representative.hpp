#pragma once

// The argument record of `set_tax_representative` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/address.hpp>

namespace tovik_commands::meta::set_tax_representative {

struct Address {
    TOVIK_ADDRESS_FIELDS;

    static constexpr std::string_view NAME = "Address";
    static constexpr std::string_view DESCRIPTION =
        "A field the call does not name stays as it is; an empty text takes it\nout.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        address::visit_fields(self, v, address::TAX_REPRESENTATIVE);
    }
};

struct SetTaxRepresentative {
    std::string name;
    std::string vat_identifier;
    Address address;

    static constexpr std::string_view NAME = "SetTaxRepresentative";
    static constexpr std::string_view DESCRIPTION = "The whole group at once.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("name", self.name, action::FieldInfo{.term = "BT-62"});
        v("vat_identifier", self.vat_identifier, action::FieldInfo{.term = "BT-63"});
        v("address", self.address, action::FieldInfo{.group = "BG-12"});
    }
    TOVIK_ACTION_RECORD("set_tax_representative", Parties, 3);
};

TOVIK_ACTION_OPERATIONS(SetTaxRepresentative);

}  // namespace tovik_commands::meta::set_tax_representative
