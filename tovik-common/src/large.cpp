#include <tovik_common/large.hpp>

#include <atomic>
#include <mutex>

namespace tovik_common::large {

namespace {
std::mutex& turn() {
    static std::mutex m;
    return m;
}
// How many turns this thread holds (a turn inside a turn takes nothing).
thread_local int held_here = 0;
std::atomic<void (*)()> after_turn{nullptr};
}  // namespace

void after_each_turn(void (*what)()) { after_turn = what; }

Turn::Turn(std::size_t bytes) {
    if (bytes < LARGE) return;
    if (held_here++ == 0) turn().lock();
    held_ = true;
}

Turn::~Turn() {
    if (!held_) return;
    if (--held_here != 0) return;
    if (const auto what = after_turn.load()) what();
    turn().unlock();
}

}  // namespace tovik_common::large
