#pragma once

// Writing a postal address of a party or of the delivery.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta {
class Run;
struct MetaError;
}  // namespace tovik_commands::meta

namespace tovik_commands::meta::address {

// Where an address goes: the group key and seven terms in writing order
// (line 1, line 2, line 3, city, post code, subdivision, country code).
struct AddressTerms {
    std::string_view group;
    std::string_view line1, line2, line3, city, post_code, subdivision, country;
};

inline constexpr AddressTerms SELLER{"/BG-4/BG-5", "BT-35", "BT-36", "BT-162",
                                     "BT-37",      "BT-38", "BT-39", "BT-40"};
inline constexpr AddressTerms BUYER{"/BG-7/BG-8", "BT-50", "BT-51", "BT-163",
                                    "BT-52",      "BT-53", "BT-54", "BT-55"};
inline constexpr AddressTerms TAX_REPRESENTATIVE{"/BG-11/BG-12", "BT-64", "BT-65", "BT-164",
                                                 "BT-66",        "BT-67", "BT-68", "BT-69"};
inline constexpr AddressTerms DELIVERY{"/BG-13/BG-15", "BT-75", "BT-76", "BT-165",
                                       "BT-77",        "BT-78", "BT-79", "BT-80"};

// The texts to write; an absent optional text leaves the value as it is.
struct AddressValues {
    const std::optional<std::string>& line1;
    const std::optional<std::string>& line2;
    const std::optional<std::string>& line3;
    const std::optional<std::string>& city;
    const std::optional<std::string>& post_code;
    const std::optional<std::string>& subdivision;
    const std::string& country;
};

// Lists the seven address fields of an argument record with their terms.
template <class Self, class Visitor>
void visit_fields(Self& self, Visitor& v, const AddressTerms& t) {
    v("line1", self.line1, action::FieldInfo{.term = t.line1});
    v("line2", self.line2, action::FieldInfo{.term = t.line2});
    v("line3", self.line3, action::FieldInfo{.term = t.line3});
    v("city", self.city, action::FieldInfo{.term = t.city});
    v("post_code", self.post_code, action::FieldInfo{.term = t.post_code});
    v("country_subdivision", self.country_subdivision, action::FieldInfo{.term = t.subdivision});
    v("country", self.country, action::FieldInfo{.term = t.country});
}

// Writes the country code, then each given value trimmed (an empty one
// removes the value); stops at the first failing write.
std::expected<void, MetaError> write(Run& run, const AddressTerms& terms,
                                     const AddressValues& values);

}  // namespace tovik_commands::meta::address

// The seven address fields of an argument record, in their order.
#define TOVIK_ADDRESS_FIELDS                        \
    std::optional<std::string> line1;               \
    std::optional<std::string> line2;               \
    std::optional<std::string> line3;               \
    std::optional<std::string> city;                \
    std::optional<std::string> post_code;           \
    std::optional<std::string> country_subdivision; \
    std::string country
