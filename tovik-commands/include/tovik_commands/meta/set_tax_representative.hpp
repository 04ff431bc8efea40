#pragma once

// The argument record of `set_tax_representative` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_tax_representative {

struct Address {
    std::optional<std::string> line1;
    std::optional<std::string> line2;
    std::optional<std::string> line3;
    std::optional<std::string> city;
    std::optional<std::string> post_code;
    std::optional<std::string> country_subdivision;
    std::string country;

    static constexpr std::string_view NAME = "Address";
    static constexpr std::string_view DESCRIPTION =
        "A field the call does not name stays as it is; an empty text takes it\nout.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line1", self.line1, action::FieldInfo{.term = "BT-64"});
        v("line2", self.line2, action::FieldInfo{.term = "BT-65"});
        v("line3", self.line3, action::FieldInfo{.term = "BT-164"});
        v("city", self.city, action::FieldInfo{.term = "BT-66"});
        v("post_code", self.post_code, action::FieldInfo{.term = "BT-67"});
        v("country_subdivision", self.country_subdivision, action::FieldInfo{.term = "BT-68"});
        v("country", self.country, action::FieldInfo{.term = "BT-69"});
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
