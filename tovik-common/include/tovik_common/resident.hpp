#pragma once

// The resident memory of this process as Linux reports it, for the
// benchmarks that measure what a piece of work holds and peaks at.

#include <cstddef>
#include <string_view>

namespace tovik_common::resident {

// A kB field of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; 0 when it
// cannot be read.
std::size_t status_bytes(std::string_view field);

// Gives the freed heap back to the system and resets the high-water mark to
// the resident size now (writing "5" to /proc/self/clear_refs); returns that
// size in bytes.
std::size_t reset_peak();

// The high-water mark since the reset above `base`, in bytes.
std::size_t peak_since(std::size_t base);

// Whether those figures tell what a piece of work holds: under the address
// sanitizer every block carries red zones and freed ones wait in quarantine.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool PEAKS_TELL = false;
#else
inline constexpr bool PEAKS_TELL = true;
#endif

}  // namespace tovik_common::resident
