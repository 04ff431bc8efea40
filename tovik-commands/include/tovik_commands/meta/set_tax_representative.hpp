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
        v("line1", self.line1,
          action::FieldInfo{
              .description = "", .term = "BT-64", .index_of = "", .group = "", .picks = ""});
        v("line2", self.line2,
          action::FieldInfo{
              .description = "", .term = "BT-65", .index_of = "", .group = "", .picks = ""});
        v("line3", self.line3,
          action::FieldInfo{
              .description = "", .term = "BT-164", .index_of = "", .group = "", .picks = ""});
        v("city", self.city,
          action::FieldInfo{
              .description = "", .term = "BT-66", .index_of = "", .group = "", .picks = ""});
        v("post_code", self.post_code,
          action::FieldInfo{
              .description = "", .term = "BT-67", .index_of = "", .group = "", .picks = ""});
        v("country_subdivision", self.country_subdivision,
          action::FieldInfo{
              .description = "", .term = "BT-68", .index_of = "", .group = "", .picks = ""});
        v("country", self.country,
          action::FieldInfo{
              .description = "", .term = "BT-69", .index_of = "", .group = "", .picks = ""});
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
        v("name", self.name,
          action::FieldInfo{
              .description = "", .term = "BT-62", .index_of = "", .group = "", .picks = ""});
        v("vat_identifier", self.vat_identifier,
          action::FieldInfo{
              .description = "", .term = "BT-63", .index_of = "", .group = "", .picks = ""});
        v("address", self.address,
          action::FieldInfo{
              .description = "", .term = "", .index_of = "", .group = "BG-12", .picks = ""});
    }
    TOVIK_ACTION_RECORD("set_tax_representative", Parties, 3);
};

TOVIK_ACTION_OPERATIONS(SetTaxRepresentative);

}  // namespace tovik_commands::meta::set_tax_representative
