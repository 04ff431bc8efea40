#pragma once

// What the memory-measuring benchmarks share: the process's peak resident set.

#include <sys/resource.h>

namespace zandor_validation::bench {

// The peak resident set of this process so far, in MiB.
inline double peak_rss_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace zandor_validation::bench
