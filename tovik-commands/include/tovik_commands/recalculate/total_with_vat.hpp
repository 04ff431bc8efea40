#pragma once

// BT-112, the total with VAT: BT-109 + BT-110.
// Does nothing when an amount it needs was not derived.

#include <expected>

#include <tovik_commands.hpp>

namespace tovik_commands::recalculate {
struct Cx;
}

namespace tovik_commands::recalculate::total_with_vat {

std::expected<void, CommandError> apply(Cx& cx);

}  // namespace tovik_commands::recalculate::total_with_vat
