#pragma once

// The recalculation run after every action: the derived totals and the VAT
// breakdown of an invoice.

#include <expected>

#include <tovik_commands.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>

namespace tovik_commands::recalculate {

// The derived amounts of the invoice, or the calculation's failure.
std::expected<Recalculation, CommandError> run(
    const tovik_format_en16931::terms::invoice::Invoice& invoice);

}  // namespace tovik_commands::recalculate
