#pragma once

#include <memory>

// Compiling the schema set and rule sets most documents need at start-up, on
// two background threads (the schema set on one, the rule sets on the other,
// each with a few helpers while it is read and compiled), so that the first
// document validated finds them ready instead of waiting for them.
namespace tovik_validation::prepare {

class Preparation {
  public:
    // Starts compiling the UBL invoice's schema set and its CEN rules (the
    // other formats' sets are compiled by the first validation that needs
    // them); the handle that started it owns it. While one runs, a start gives a handle that only waits for it: the
    // preparation ends with its owner (the program's start, not a server
    // thread that may outlive it). What is compiled already is not compiled
    // again.
    static Preparation start();

    Preparation(Preparation&&) noexcept;
    Preparation& operator=(Preparation&&) noexcept;
    // The owner stops the preparation after the set in hand and waits for
    // that one.
    ~Preparation();

    // Waits until everything is compiled or the preparation was stopped.
    void wait() const;

    struct Worker;

  private:
    Preparation(std::shared_ptr<Worker> owned, std::weak_ptr<Worker> joined);
    std::shared_ptr<Worker> owned_;
    std::weak_ptr<Worker> joined_;
};

}  // namespace tovik_validation::prepare
