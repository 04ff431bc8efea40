#pragma once

// Values an action works out for one line: the line net amount from its
// figures, the price discount from gross and net price, and the whole-number
// price base quantity.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <money/decimal.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_format_en16931/terms/lines.hpp>

namespace tovik_commands::meta::implied {

// Why a value is not worked out.
struct Refused {
    enum class Kind : std::uint8_t { PriceBaseQuantity };
    Kind kind = Kind::PriceBaseQuantity;
    // "the price per base quantity is not worked out here"
    std::string message() const;
};

// The price base quantity BT-149 of a text: a whole number from 1 to
// 4294967295; NotAnAmount for no number, `Refused` for any other number.
std::expected<std::uint32_t, MetaError> base_quantity(std::string_view text);

// The price discount BT-147 = gross − net as the decimal's own text; nothing
// for a blank gross price.
std::expected<std::optional<std::string>, MetaError> price_discount(
    std::string_view gross, const money::decimal::Decimal& net);

// The figures of one line net amount; callers may replace any of them.
struct LineNet {
    money::decimal::Decimal quantity;
    money::decimal::Decimal net_price;
    std::optional<std::uint32_t> base_quantity;
    std::vector<money::decimal::Decimal> allowances;
    std::vector<money::decimal::Decimal> charges;

    // The figures of a read line with the given quantity.
    static std::expected<LineNet, MetaError> of(
        const tovik_format_en16931::terms::lines::InvoiceLine& line,
        const money::decimal::Decimal& quantity);
    // quantity × net price ÷ base quantity − allowances + charges, rounded
    // half up to cents, as text with two decimals.
    std::expected<std::string, MetaError> amount() const;
};

// The net amounts BT-131 of the lines whose figures (quantity, a price, a line
// allowance or charge) the run's given values changed, worked out again and
// written as implied values. A line whose figures give no amount keeps its
// stated one; the result says why, one text per such line.
std::expected<std::vector<std::string>, MetaError> follow_line_figures(Run& run);

}  // namespace tovik_commands::meta::implied
