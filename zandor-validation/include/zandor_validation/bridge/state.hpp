#pragma once

// Per-thread state that the model objects read while they are built.

#include <cstdint>

namespace zandor_validation::bridge {

// The PDF/A part number of the profile being run on this thread: the digit
// after "PDFA_" in its flavour key, 0 for other keys. Set by each validation.
inline thread_local std::uint8_t FLAVOUR_PART = 1;

}  // namespace zandor_validation::bridge
