#pragma once

// What every allowance and charge record shares: the business term of each
// argument field, on document level (BG-20, BG-21) and on a line (BG-27,
// BG-28), the fields themselves, and their listing for the schema.

#include <optional>
#include <string>
#include <string_view>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::allowance_charge {

struct FieldTerms {
    std::string_view amount, base_amount, percentage, reason, reason_code;
    std::string_view vat_category = {}, vat_rate = {};  // document level only
};

inline constexpr FieldTerms DOCUMENT_ALLOWANCE_FIELDS{"BT-92", "BT-93", "BT-94", "BT-97",
                                                      "BT-98", "BT-95", "BT-96"};
inline constexpr FieldTerms DOCUMENT_CHARGE_FIELDS{"BT-99",  "BT-100", "BT-101", "BT-104",
                                                   "BT-105", "BT-102", "BT-103"};
inline constexpr FieldTerms LINE_ALLOWANCE_FIELDS{"BT-136", "BT-137", "BT-138", "BT-139", "BT-140"};
inline constexpr FieldTerms LINE_CHARGE_FIELDS{"BT-141", "BT-142", "BT-143", "BT-144", "BT-145"};

// The explanations a record gives two of its fields.
struct FieldNotes {
    std::string_view base_amount = {};
    std::string_view reason = {};
};

// Lists the fields in declaration order.
template <class Self, class Visitor>
void visit_fields(Self& self, Visitor& v, const FieldTerms& t, const FieldNotes& notes) {
    v("amount", self.amount, action::FieldInfo{.term = t.amount});
    v("base_amount", self.base_amount,
      action::FieldInfo{.description = notes.base_amount, .term = t.base_amount});
    v("percentage", self.percentage, action::FieldInfo{.term = t.percentage});
    if constexpr (requires { self.vat_category; }) {
        v("vat_category", self.vat_category, action::FieldInfo{.term = t.vat_category});
        v("vat_rate", self.vat_rate, action::FieldInfo{.term = t.vat_rate});
    }
    v("reason", self.reason, action::FieldInfo{.description = notes.reason, .term = t.reason});
    v("reason_code", self.reason_code, action::FieldInfo{.term = t.reason_code});
}

}  // namespace tovik_commands::meta::allowance_charge

// The fields of an allowance or charge on document level, in their order.
#define TOVIK_DOCUMENT_ENTRY_FIELDS         \
    std::string amount;                     \
    std::optional<std::string> base_amount; \
    std::optional<std::string> percentage;  \
    std::string vat_category;               \
    std::optional<std::string> vat_rate;    \
    std::optional<std::string> reason;      \
    std::optional<std::string> reason_code

// The fields of an allowance or charge on a line, in their order.
#define TOVIK_LINE_ENTRY_FIELDS             \
    std::string amount;                     \
    std::optional<std::string> base_amount; \
    std::optional<std::string> percentage;  \
    std::optional<std::string> reason;      \
    std::optional<std::string> reason_code
