#pragma once

// BT-109, the total without VAT: BT-106 − BT-107 + BT-108.
// Does nothing when an amount it needs was not derived.

#include <expected>

#include <tovik_commands.hpp>

namespace tovik_commands::recalculate {
struct Cx;
}

namespace tovik_commands::recalculate::total_without_vat {

std::expected<void, CommandError> apply(Cx& cx);

}  // namespace tovik_commands::recalculate::total_without_vat
