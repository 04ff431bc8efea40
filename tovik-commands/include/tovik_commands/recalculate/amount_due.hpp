#pragma once

// BT-115, the amount due: BT-112 − BT-113 + BT-114.
// Does nothing when an amount it needs was not derived.

#include <expected>

#include <tovik_commands.hpp>

namespace tovik_commands::recalculate {
struct Cx;
}

namespace tovik_commands::recalculate::amount_due {

std::expected<void, CommandError> apply(Cx& cx);

}  // namespace tovik_commands::recalculate::amount_due
