#include <tovik_validation/pool.hpp>

#include <tovik_common/file.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {

namespace core = tovik_validation_core;
namespace pool = tovik_validation::pool;
using pool::ValidatorPool;
using pool::Work;

std::filesystem::path samples() {
    const char* env = std::getenv("TOVIK_ARTEFACTS");
    return std::filesystem::path(env ? env : TOVIK_ARTEFACTS_DIR) / "samples";
}

std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The names of this process's threads that start "validator-".
std::multiset<std::string> validator_threads() {
    std::multiset<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name = read(task.path() / "comm");
        while (!name.empty() && name.back() == '\n') name.pop_back();
        if (name.starts_with("validator-")) names.insert(name);
    }
    return names;
}

bool eventually(const std::function<bool()>& holds) {
    for (int i = 0; i < 400; ++i) {
        if (holds()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return holds();
}

// Lets a test hold a worker inside a job until it opens.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    void wait() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return open; });
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        cv.notify_all();
    }
};

// A runner that counts the jobs it takes and holds each until the gate opens.
pool::threads::Runner held_by(Gate& gate, std::atomic<int>& runs) {
    return [&gate, &runs](tovik_validation::SchemaValidator& pipeline, const Work& w) {
        ++runs;
        gate.wait();
        return pool::run(pipeline, w);
    };
}

Work document(std::string bytes) {
    return Work{core::Document::detect(std::move(bytes)), false, false};
}

TEST(Pool, DefaultSizeFollowsTheProcessors) {
    const std::pair<unsigned, std::size_t> cases[] = {{8, 4}, {4, 4}, {3, 3},
                                                      {1, 1}, {0, 2}, {64, 4}};
    for (const auto& [parallelism, workers] : cases) {
        EXPECT_EQ(pool::default_workers(parallelism), workers) << parallelism;
    }
}

TEST(Pool, WorkersAreNamedAndEndWhenThePoolIsDropped) {
    const std::size_t n = pool::default_workers(std::thread::hardware_concurrency());
    std::multiset<std::string> expected;
    for (std::size_t i = 0; i < n; ++i) expected.insert("validator-" + std::to_string(i));
    {
        ValidatorPool p = ValidatorPool::with_defaults();
        EXPECT_TRUE(eventually([&] { return validator_threads() == expected; }));
        auto pending = p.validate(document("<Order/>"));
        auto answer = pending.get();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->steps.size(), 2u);
        EXPECT_EQ(pending.get().error().message(), "the validator pool has stopped");
    }
    EXPECT_TRUE(eventually([] { return validator_threads().empty(); }));
}

TEST(Pool, AnUnreadablePathGivesTheReadError) {
    std::vector<ValidatorPool> pools;
    pools.push_back(ValidatorPool::with_workers(1));
    pools.push_back(ValidatorPool::inline_backend());
    const std::string huge =
        (std::filesystem::temp_directory_path() / ("tovik-pool-huge-" + std::to_string(::getpid())))
            .string();
    std::ofstream{huge};
    std::filesystem::resize_file(huge, (std::uintmax_t{64} << 20) + 1);
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/invoice.xml", "reading /nonexistent/invoice.xml: No such file or directory"},
        {"/tmp", "reading /tmp: Is a directory"},
        {huge, "reading " + huge + ": larger than 64 MiB, more than an invoice takes"},
    };
    for (ValidatorPool& p : pools) {
        for (const auto& [path, message] : cases) {
            auto answer = p.validate(Work{std::filesystem::path(path), false, false}).get();
            ASSERT_FALSE(answer) << path;
            EXPECT_EQ(answer.error().message(), message);
        }
    }
    std::filesystem::remove(huge);
}

TEST(Pool, ThreadsGiveWhatTheInlineBackendGives) {
    const std::filesystem::path files[] = {
        samples() / "cen-en16931/ubl/examples/ubl-tc434-example1.xml",
        samples() / "cen-en16931/ubl/examples/ubl-tc434-creditnote1.xml",
        samples() / "cen-en16931/cii/examples/CII_example1.xml",
        samples() / "cen-en16931/cii/examples/CII_example5.xml",
    };
    ValidatorPool threads = ValidatorPool::with_workers(3);
    ValidatorPool here = ValidatorPool::inline_backend();
    std::vector<pool::Pending> pending;
    std::vector<pool::Pending> shared;
    for (const auto& f : files) {
        pending.push_back(threads.validate(Work{f, true, true}));
        // The same file as a text shared with the caller.
        auto text = tovik_common::file::read_whole(f);
        ASSERT_TRUE(text) << f;
        shared.push_back(threads.validate(Work{
            tovik_validation_core::XmlText{std::make_shared<const std::string>(std::move(*text))},
            true, true}));
    }
    for (std::size_t i = 0; i < std::size(files); ++i) {
        auto a = pending[i].get();
        auto b = here.validate(Work{files[i], true, true}).get();
        auto c = shared[i].get();
        ASSERT_TRUE(a && b && c) << files[i];
        for (const auto* other : {&*b, &*c}) {
            EXPECT_EQ(a->format, other->format);
            EXPECT_EQ(a->valid, other->valid);
            ASSERT_EQ(a->steps.size(), other->steps.size()) << files[i];
            for (std::size_t k = 0; k < a->steps.size(); ++k) {
                EXPECT_EQ(a->steps[k].status, other->steps[k].status) << files[i] << " step " << k;
                EXPECT_EQ(a->steps[k].findings, other->steps[k].findings)
                    << files[i] << " step " << k;
                EXPECT_EQ(a->steps[k].rules, other->steps[k].rules) << files[i] << " step " << k;
                EXPECT_EQ(a->steps[k].label, other->steps[k].label);
            }
        }
    }
}

TEST(Pool, WorkersShareOneSchematronPartAndCompileOnce) {
    const std::string text = read(samples() / "cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    std::mutex mutex;
    std::set<const void*> parts;
    std::atomic<int> arrived{0};
    pool::threads::Runner runner = [&](tovik_validation::SchemaValidator& pipeline, const Work& w) {
        {
            std::lock_guard lock(mutex);
            parts.insert(&pipeline.schematron());
        }
        // Both workers validate at the same time.
        ++arrived;
        while (arrived.load() < 2) std::this_thread::yield();
        return pool::run(pipeline, w);
    };
    ValidatorPool p = ValidatorPool::with_workers(2, runner);
    auto one = p.validate(document(text));
    auto two = p.validate(document(text));
    ASSERT_TRUE(one.get());
    ASSERT_TRUE(two.get());
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(static_cast<const tovik_validation_schematron::SchematronValidator*>(*parts.begin())
                  ->compiled(),
              1u);
}

TEST(Pool, WithdrawnRequestsAreSkippedAndQueuedOnesStopWithThePool) {
    Gate gate;
    std::atomic<int> runs{0};
    {
        ValidatorPool p = ValidatorPool::with_workers(1, held_by(gate, runs));
        auto first = p.validate(document("<Order/>"));
        EXPECT_TRUE(eventually([&] { return runs.load() == 1; }));
        { auto withdrawn = p.validate(document("<Order/>")); }
        auto third = p.validate(document("<Order/>"));
        gate.release();
        EXPECT_TRUE(first.get());
        EXPECT_TRUE(third.get());
        EXPECT_EQ(runs.load(), 2);
    }
    Gate held;
    runs = 0;
    std::optional<pool::Pending> running, queued;
    {
        ValidatorPool p = ValidatorPool::with_workers(1, held_by(held, runs));
        running = p.validate(document("<Order/>"));
        EXPECT_TRUE(eventually([&] { return runs.load() == 1; }));
        queued = p.validate(document("<Order/>"));
    }
    // The pool is gone: the queued request is never run, the running one ends.
    auto dropped = queued->get();
    ASSERT_FALSE(dropped);
    EXPECT_EQ(dropped.error().message(), "the validator pool has stopped");
    held.release();
    EXPECT_TRUE(running->get());
    EXPECT_EQ(runs.load(), 1);
}

TEST(Pool, ASharedTextIsCheckedOnceWhileItsReportIsWaitedForOrHeld) {
    Gate gate;
    std::atomic<int> runs{0};
    ValidatorPool p = ValidatorPool::with_workers(2, held_by(gate, runs));
    const auto text = std::make_shared<const std::string>("<Order/>");
    const auto xml = [](std::shared_ptr<const std::string> t, bool rules) {
        return Work{core::XmlText{std::move(t)}, false, rules};
    };

    // Two asking at once: one check, one report for both.
    pool::SharedAnswer first, second;
    std::thread a([&] { first = p.check_shared(xml(text, true)); });
    EXPECT_TRUE(eventually([&] { return runs.load() == 1; }));
    std::thread b([&] { second = p.check_shared(xml(text, true)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.release();
    a.join();
    b.join();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(runs.load(), 1);

    // While the report is held it is the answer; other options, another text
    // of the same bytes and a document that is not a shared text are checked.
    auto held = p.check_shared(xml(text, true));
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, *first);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(p.check_shared(xml(text, false)));
    EXPECT_TRUE(p.check_shared(xml(std::make_shared<const std::string>(*text), true)));
    EXPECT_TRUE(p.check_shared(document("<Order/>")));
    EXPECT_EQ(runs.load(), 4);

    // Once nobody holds it, the text is checked again.
    first = {};
    second = {};
    held = {};
    auto again = p.check_shared(xml(text, true));
    ASSERT_TRUE(again);
    EXPECT_EQ(runs.load(), 5);
}

}  // namespace
