#pragma once

namespace zandor_validation::bridge::font {

// Empties the per-thread font tables, so that a validation sees nothing an
// earlier one on the same thread recorded.
void reset_state();

}  // namespace zandor_validation::bridge::font
