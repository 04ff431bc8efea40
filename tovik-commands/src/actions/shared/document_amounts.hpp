#pragma once

// Reading the amounts, percentages and rates of a document allowance or
// charge, and the summary chips of their actions.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <money/decimal.hpp>
#include <tovik_commands/meta.hpp>

namespace tovik_commands::meta::document_amounts {

// Absent or blank: no amount; else the number rounded half up to cents and
// range-checked under the term.
std::expected<std::optional<money::decimal::Decimal>, MetaError> money(
    std::string_view term, const std::optional<std::string>& text);
// Absent or blank: none; else the number as written (no rounding, no range).
std::expected<std::optional<money::decimal::Decimal>, MetaError> number(
    std::string_view term, const std::optional<std::string>& text);

// The amount as money, the trimmed category, "{} %" of a given percentage,
// then the reason or else the reason code when given.
std::vector<action::Argument> chips(const std::string& amount, const std::string& category,
                                    const std::optional<std::string>& percentage,
                                    const std::optional<std::string>& reason,
                                    const std::optional<std::string>& reason_code);

}  // namespace tovik_commands::meta::document_amounts
