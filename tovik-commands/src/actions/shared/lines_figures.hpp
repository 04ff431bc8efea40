#pragma once

// Small steps the line figure actions share.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <money/decimal.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_format_en16931/terms/lines.hpp>

namespace tovik_commands::meta::lines_figures {

// The line's quantity BT-129: absent or blank counts as 0.
std::expected<money::decimal::Decimal, MetaError> quantity_of(
    const tovik_format_en16931::terms::lines::InvoiceLine& line);

// An amount argument parsed and range-checked under the term.
std::expected<money::decimal::Decimal, MetaError> bounded(std::string_view term,
                                                          std::string_view given);

// The price discount BT-147 that follows the line's gross price `gross` and
// net price `net`: the gross price less the net price; empty where the gross
// price is blank and the line has a discount; none where it stays as it is.
std::expected<std::optional<std::string>, MetaError> discount_following(
    const tovik_format_en16931::terms::lines::InvoiceLine& line, std::string_view gross,
    const money::decimal::Decimal& net);

// Writes two values of a line's price where each may need the element of
// the other: a new gross price and a new price discount (UBL's price
// allowance opens with the discount, CII's gross price with its own
// amount). `first` goes first unless it cannot go without `second`.
std::expected<void, MetaError> write_price_pair(Run& run, const ValueWrite& first,
                                                const ValueWrite& second);

}  // namespace tovik_commands::meta::lines_figures
