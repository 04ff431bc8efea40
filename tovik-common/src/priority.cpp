#include <tovik_common/priority.hpp>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tovik_common::priority {

namespace {

// Far enough below the default that a busy background thread leaves a core
// to the window's thread, near enough that it still runs on a loaded machine.
constexpr int BACKGROUND_NICENESS = 10;

}  // namespace

void lower_this_thread() {
#if defined(__linux__)
    // The niceness is a thread's own on Linux: only the calling thread gives
    // way. A thread may always lower its own priority, so the call does not fail
    // for want of rights; should it fail anyway, the thread runs on as it was.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), BACKGROUND_NICENESS);
#endif
}

}  // namespace tovik_common::priority
