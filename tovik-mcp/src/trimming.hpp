#pragma once

// Memory a call freed, given back to the system where that gives back much.

#include <atomic>
#include <cstddef>

namespace tovik_mcp::http {

// What a call built is freed when it ends, but the allocator keeps it in the
// arena of the worker that ran it: trimmed, a worker holds nothing between
// calls instead of its largest call's peak. A trim walks every free chunk of
// every arena and gives back each free run of pages with a system call, which
// the pages' next user pays for again in faults, so it is done only where it
// gives back much: after a call that made many pages resident (the thread's
// page faults tell), or once many bytes more are free than after the last
// trim (a closed document's tree, freed without a fault).
class Trimming {
  public:
    // Enough to matter beside the server's own few tens of MB (a closed
    // invoice of 9,000 lines leaves 8 MB), far above what a light call frees.
    static constexpr std::size_t WORTH = std::size_t{4} << 20;

    // The page faults of the calling thread so far.
    static std::size_t faults();

    // After a call on this thread that began at `began` faults.
    void after_call(std::size_t began);

  private:
    std::atomic<std::size_t> floor_{0};
};

}  // namespace tovik_mcp::http
