#include <tovik_validation/prepare.hpp>

#include <einvoice_catalog/catalog.hpp>
#include <tovik_validation_schematron/schematron.hpp>
#include <tovik_validation_xsd/xsd.hpp>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tovik_validation::prepare {

namespace {

// One set to compile.
using Item = std::function<void()>;

// What to compile, as two lists run side by side: the schema sets, and the
// rule sets of the format most documents claim (the UBL invoice, its CEN
// rules), so that a document arriving at start-up waits for the longer of
// the two rather than for both. The other formats' sets are compiled by
// the first validation that needs them: compiled ahead, all of them would
// keep a hundred megabytes that most sessions never use. Doing an item
// twice is cheap: what was compiled is kept.
std::vector<std::vector<Item>> items() {
    std::vector<Item> schemas;
    std::vector<Item> rule_sets;
    schemas.push_back([] { tovik_validation_xsd::prepare(schemas_core::UBL_INVOICE); });
    if (const einvoice_core::Format* ubl = einvoice_catalog::by_id("en16931-ubl")) {
        for (const einvoice_core::Step& step : ubl->steps) {
            const einvoice_rules_core::RuleSchema* rules = step.rules;
            rule_sets.push_back([rules] { tovik_validation_schematron::prepare(*rules); });
        }
    }
    std::vector<std::vector<Item>> out;
    out.push_back(std::move(schemas));
    out.push_back(std::move(rule_sets));
    return out;
}

}  // namespace

struct Preparation::Worker {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t running = 0;
    std::vector<std::thread> threads;

    explicit Worker(std::vector<std::vector<Item>> lists) {
        running = lists.size();
        for (std::vector<Item>& list : lists)
            threads.emplace_back([this, work = std::move(list)] { run(work); });
    }
    ~Worker() {
        stop.store(true, std::memory_order_relaxed);
        for (std::thread& thread : threads) {
            if (thread.joinable()) thread.join();
        }
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    bool done() const { return running == 0; }

  private:
    void run(const std::vector<Item>& work) {
        pthread_setname_np(pthread_self(), "prepare");
        for (const Item& item : work) {
            if (stop.load(std::memory_order_relaxed)) break;
            item();
        }
        {
            std::lock_guard lock(mutex);
            --running;
        }
        finished.notify_all();
    }
};

Preparation Preparation::start() {
    static std::mutex mutex;
    static std::weak_ptr<Worker> running;
    std::lock_guard lock(mutex);
    if (!running.expired()) return Preparation(nullptr, running);
    auto worker = std::make_shared<Worker>(items());
    running = worker;
    return Preparation(worker, worker);
}

Preparation::Preparation(std::shared_ptr<Worker> owned, std::weak_ptr<Worker> joined)
    : owned_(std::move(owned)), joined_(std::move(joined)) {}
Preparation::Preparation(Preparation&&) noexcept = default;
Preparation& Preparation::operator=(Preparation&&) noexcept = default;
Preparation::~Preparation() = default;

void Preparation::wait() const {
    // A waiting handle keeps the preparation until it has finished.
    const std::shared_ptr<Worker> worker = joined_.lock();
    if (!worker) return;
    std::unique_lock lock(worker->mutex);
    worker->finished.wait(lock, [&worker] { return worker->done(); });
}

}  // namespace tovik_validation::prepare
