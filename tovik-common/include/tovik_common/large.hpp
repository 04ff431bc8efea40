#pragma once

// Work on one large text at a time.

#include <cstddef>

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

}  // namespace tovik_common::large
