#pragma once

// The VAT breakdown as the recalculation groups by it: one entry takes the
// lines, charges and allowances of its category (and, for the rated
// categories, of its rate); and the step that derives each entry's taxable and
// tax amounts.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <money/decimal.hpp>
#include <tovik_commands.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>

namespace tovik_commands::recalculate {
struct Cx;
}

namespace tovik_commands::recalculate::vat_breakdown {

// The nine VAT category codes, in their listing order.
inline constexpr std::string_view CATEGORIES[] = {"S", "Z", "E", "AE", "K", "G", "O", "L", "M"};

// Whether the text is one of the nine codes (case matters).
bool is_category(std::string_view code);
// Whether the category keeps one breakdown entry per rate ("S", "L", "M").
bool is_rated(std::string_view code);

// The rules a category's taxable amount and tax amount answer to; empty for
// a text that is none of the nine.
struct Rules {
    std::string_view taxable;
    std::string_view tax;
};
Rules rules_of(std::string_view code);

// One breakdown entry as the grouping sees it.
struct Bucket {
    std::string code;              // BT-118 trimmed; empty when absent
    money::decimal::Decimal rate;  // BT-119; 0 when absent or blank
    bool rated = false;

    static std::expected<Bucket, CommandError> of(
        const tovik_format_en16931::terms::totals::VatBreakdown& entry);
    // Whether a group with that category code and rate falls into the bucket;
    // NotAnAmount naming BT-152 for a rate that is no number.
    std::expected<bool, CommandError> takes(
        const tovik_format_en16931::terms::OptValue& code,
        const tovik_format_en16931::terms::OptValue& rate) const;
};

// Derives BT-116 and BT-117 of every entry with a known category code.
std::expected<void, CommandError> apply(
    Cx& cx, const tovik_format_en16931::terms::invoice::Invoice& invoice);

}  // namespace tovik_commands::recalculate::vat_breakdown
