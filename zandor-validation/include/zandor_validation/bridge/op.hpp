#pragma once

namespace zandor_validation::bridge::op {

// Empties the per-thread records of Separation colour-space use.
void reset_state();

}  // namespace zandor_validation::bridge::op
