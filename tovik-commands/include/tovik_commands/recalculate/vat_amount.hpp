#pragma once

// BT-110, the total VAT amount: the sum of the tax amounts of every breakdown entry.
// Does nothing when an amount it needs was not derived.

#include <expected>

#include <tovik_commands.hpp>

namespace tovik_commands::recalculate {
struct Cx;
}

namespace tovik_commands::recalculate::vat_amount {

std::expected<void, CommandError> apply(Cx& cx);

}  // namespace tovik_commands::recalculate::vat_amount
