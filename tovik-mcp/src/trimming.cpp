#include "trimming.hpp"

#include <algorithm>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tovik_mcp::http {

std::size_t Trimming::faults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<std::size_t>(usage.ru_minflt + usage.ru_majflt);
}

void Trimming::after_call(std::size_t began) {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t resident = (faults() - began) * page;
    const std::size_t free = mallinfo2().fordblks;
    // What the allocator reuses is resident again: the floor follows it down.
    auto floor = floor_.load(std::memory_order_relaxed);
    while (free < floor && !floor_.compare_exchange_weak(floor, free)) {
    }
    floor = std::min(floor, free);
    if (resident < WORTH && free - floor < WORTH) return;
    malloc_trim(0);
    // Pages given back stay counted as free: what is free now is the floor.
    floor_.store(mallinfo2().fordblks, std::memory_order_relaxed);
}

}  // namespace tovik_mcp::http
