#pragma once

#include <memory>

// Compiling the embedded schema sets and rule sets at start-up, on a
// background thread, so that the first document validated finds them ready
// instead of waiting for them.
namespace tovik_validation::prepare {

class Preparation {
  public:
    // Starts compiling every schema set and rule set of the catalogue, the
    // UBL invoice and its CEN rules first, or joins the preparation under way.
    // What is compiled already is not compiled again.
    static Preparation start();

    Preparation(Preparation&&) noexcept;
    Preparation& operator=(Preparation&&) noexcept;
    // The last handle of a preparation stops it after the set in hand and
    // waits for that one.
    ~Preparation();

    // Waits until everything is compiled or the preparation was stopped.
    void wait() const;

    struct Worker;

  private:
    explicit Preparation(std::shared_ptr<Worker> worker);
    std::shared_ptr<Worker> worker_;
};

}  // namespace tovik_validation::prepare
