#pragma once

// Work on one large text at a time.

#include <cstddef>
#include <utility>

namespace tovik_common::large {

// Texts from this size on are large.
inline constexpr std::size_t LARGE = std::size_t{8} << 20;

// A turn at working on a large text. The background work on one large
// invoice (its check, its print, the views' facts and labels) each builds
// trees several times the text; side by side their peaks add up, one after
// the other only the largest counts. A turn for a text under LARGE is had at
// once and holds nothing. One for a large text waits until no other thread
// holds the turn, and keeps it as long as the object lives; a thread that
// holds it already has it again at once.
class Turn {
  public:
    explicit Turn(std::size_t bytes);
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

  private:
    bool held_ = false;
};

// Does `work` in the turn for a text of `bytes` and gives back what it gives:
// the turn is given up only after its result is made.
template <class Work>
decltype(auto) in_turn(std::size_t bytes, Work&& work) {
    const Turn turn(bytes);
    return std::forward<Work>(work)();
}

// What a thread does as it gives up the turn, before another thread has it:
// the program hands back to the system the memory the work freed, so that
// the next large work does not add its peak to what the last one left with
// the allocator. Set once at start-up; nothing unless set.
void after_each_turn(void (*what)());

}  // namespace tovik_common::large
