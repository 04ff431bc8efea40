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

using Item = std::function<void()>;

// What to compile, in order: the invoice most documents are and its rules,
// then every target and every rule set of the catalogue. Doing an item twice
// is cheap: what was compiled is kept.
std::vector<Item> items() {
    std::vector<Item> out;
    const auto rules_of = [&out](const einvoice_core::Format& format) {
        for (const einvoice_core::Step& step : format.steps) {
            const einvoice_rules_core::RuleSchema* rules = step.rules;
            out.emplace_back([rules] { tovik_validation_schematron::prepare(*rules); });
        }
    };
    out.emplace_back([] { tovik_validation_xsd::prepare(schemas_core::UBL_INVOICE); });
    if (const einvoice_core::Format* ubl = einvoice_catalog::by_id("en16931-ubl")) rules_of(*ubl);
    for (const schemas_core::Target* target : einvoice_catalog::targets())
        out.emplace_back([target] { tovik_validation_xsd::prepare(*target); });
    for (const einvoice_core::Format& format : einvoice_catalog::FORMATS()) rules_of(format);
    return out;
}

}  // namespace

struct Preparation::Worker {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;

    explicit Worker(std::vector<Item> work) {
        thread = std::thread([this, work = std::move(work)] {
            pthread_setname_np(pthread_self(), "prepare");
            for (const Item& item : work) {
                if (stop.load(std::memory_order_relaxed)) break;
                item();
            }
            {
                std::lock_guard lock(mutex);
                done = true;
            }
            finished.notify_all();
        });
    }
    ~Worker() {
        stop.store(true, std::memory_order_relaxed);
        if (thread.joinable()) thread.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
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
    worker->finished.wait(lock, [&worker] { return worker->done; });
}

}  // namespace tovik_validation::prepare
