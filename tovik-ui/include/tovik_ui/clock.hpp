#pragma once

// The clock every timer, task and animation reads. Tests inject a FakeClock and
// move it by hand; the application uses the monotonic system clock.

#include <chrono>
#include <memory>

namespace tovik_ui {

using Duration = std::chrono::nanoseconds;
using Instant = std::chrono::nanoseconds;  // since the clock's own origin

using namespace std::chrono_literals;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

class SystemClock final : public Clock {
  public:
    Instant now() const override;
};

class FakeClock final : public Clock {
  public:
    explicit FakeClock(Instant start = Instant{1'000'000'000}) : now_(start) {}
    Instant now() const override { return now_; }
    void set(Instant t) { now_ = t; }

  private:
    Instant now_;
};

inline float seconds(Duration d) { return std::chrono::duration<float>(d).count(); }

}  // namespace tovik_ui
