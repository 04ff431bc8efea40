#pragma once

// Keeping the VAT breakdown in step with what lines, document allowances and
// document charges say: checking a category code and a rate, finding the
// entry that takes a category and rate, opening one when none does, switching
// the whole invoice to one VAT treatment, and closing the entries nothing
// falls into any more. The entries' amounts are left to the recalculation.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <money/decimal.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>

namespace tovik_commands::meta::vat {

// The rule that opening or switching an entry of that category answers to
// ("BR-S-01", ...; "BR-CO-18" for any other text).
std::string_view opening_rule(std::string_view code);
// The rule that closing an entry of that category answers to ("BR-S-08",
// ...; "BR-CO-17" for any other text).
std::string_view closing_rule(std::string_view code);

// The VAT treatment a whole invoice is switched to.
struct Treatment {
    std::string_view category;
    std::string reason;                           // BT-120; empty removes it
    std::optional<std::string> reason_code;       // BT-121; absent leaves it, empty removes it
    std::optional<money::decimal::Decimal> rate;  // absent removes every rate
};

// The trimmed code when it is one of the nine categories; "BT-151 is
// missing" for an empty one, "… is on no list for BT-151" otherwise.
std::expected<std::string_view, MetaError> category(std::string_view code);
// The rate of a text: nothing when absent or blank, else the number
// (NotAnAmount naming BT-152).
std::expected<std::optional<money::decimal::Decimal>, MetaError> rate(
    const std::optional<std::string_view>& text);

// The index of the first entry that takes the code (trimmed) and rate: any
// entry of the code for the unrated categories; for "S", "L" and "M" one of the
// same rate, or one without a readable rate when no rate is given.
std::optional<std::size_t> position(
    std::span<const tovik_format_en16931::terms::totals::VatBreakdown> entries,
    std::string_view code, const std::optional<money::decimal::Decimal>& rate);

// Opens an entry for the code and rate.
std::expected<void, MetaError> open(Run& run, std::string_view code,
                                    const std::optional<money::decimal::Decimal>& rate);
// Opens an entry for the code and rate unless one takes them already.
std::expected<void, MetaError> ensure(Run& run,
                                      const tovik_format_en16931::terms::invoice::Invoice& invoice,
                                      std::string_view code,
                                      const std::optional<money::decimal::Decimal>& rate);
// `ensure` only when the breakdown already has an entry of that category
// (used for document allowances and charges).
std::expected<void, MetaError> ensure_rate(
    Run& run, const tovik_format_en16931::terms::invoice::Invoice& invoice, std::string_view code,
    const std::optional<money::decimal::Decimal>& rate);

// Puts every line, document allowance and document charge on the treatment,
// with one entry for it; then closes the entries left empty.
std::expected<void, MetaError> switch_to(Run& run, const Treatment& treatment);

// Removes the entries no line, allowance or charge falls into, last first.
std::expected<void, MetaError> close_empty(Run& run);

}  // namespace tovik_commands::meta::vat
