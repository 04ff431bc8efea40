#include <tovik_ui/app.hpp>
#include <tovik_ui/window.hpp>

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace tovik_ui;

namespace {

struct Counter {
    int value = 0;
};
struct Changed {
    int to;
};

std::unique_ptr<App> fake_app(std::shared_ptr<FakeClock>& clock) {
    clock = std::make_shared<FakeClock>();
    return std::make_unique<App>(clock);
}

}  // namespace

TEST(Entities, WeakHandleEmptiesWhenLastStrongHandleDrops) {
    App app;
    auto e = app.insert(Counter{3});
    auto copy = e;
    const auto weak = e.downgrade();
    EXPECT_EQ(weak.id(), e.id());
    ASSERT_TRUE(weak.upgrade());
    EXPECT_EQ(weak.upgrade()->get().value, 3);
    e.reset();
    EXPECT_FALSE(weak.expired());  // `copy` still holds it
    copy.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(weak.upgrade());
    EXPECT_NE(app.insert(Counter{}).id(), weak.id());  // ids are not reused
}

TEST(Entities, UpdateTellsObserversUntilTheObservationIsDropped) {
    App app;
    auto e = app.insert(Counter{});
    int seen = 0;
    {
        auto obs = app.observe(e.id(), [&](App&) { ++seen; });
        app.update(e, [](Counter& c, App&) { c.value = 5; });
        EXPECT_EQ(seen, 1);
    }
    app.update(e, [](Counter& c, App&) { c.value = 6; });
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(e->value, 6);
}

TEST(Globals, ObserversSeeEveryStoreUntilDropped) {
    App app;
    EXPECT_FALSE(app.has_global<Counter>());
    EXPECT_EQ(app.try_global<Counter>(), nullptr);
    std::vector<int> seen;
    auto sub = app.observe_global<Counter>(
        [&](App& a) { seen.push_back(a.try_global<Counter>()->value); });
    app.set_global(Counter{1});
    app.update_global<Counter>([](Counter& c, App&) { c.value += 10; });
    EXPECT_EQ(seen, (std::vector<int>{1, 11}));
    sub.end();
    app.set_global(Counter{2});
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(app.try_global<Counter>()->value, 2);
}

TEST(Events, SubscriptionEndsWhenEitherSideOrTheSubscriptionIsDropped) {
    App app;
    auto emitter = app.insert(Counter{});
    auto subscriber = app.insert(Counter{});
    std::vector<int> plain;
    auto s1 = app.subscribe<Changed>(emitter,
                                     std::function<void(const Changed&, App&)>(
                                         [&](const Changed& c, App&) { plain.push_back(c.to); }));
    auto s2 =
        app.subscribe<Changed>(emitter, subscriber,
                               std::function<void(Counter&, const Changed&, App&)>(
                                   [](Counter& me, const Changed& c, App&) { me.value += c.to; }));
    app.emit(emitter, Changed{1});
    EXPECT_EQ(plain, (std::vector<int>{1}));
    EXPECT_EQ(subscriber->value, 1);
    const auto weak_sub = subscriber.downgrade();
    subscriber.reset();  // the subscriber side goes
    EXPECT_TRUE(weak_sub.expired());
    app.emit(emitter, Changed{2});
    EXPECT_EQ(plain, (std::vector<int>{1, 2}));
    s1.end();  // the subscription goes
    app.emit(emitter, Changed{3});
    EXPECT_EQ(plain, (std::vector<int>{1, 2}));
    // The emitter side goes: a detached subscription is dropped with it.
    auto other = app.insert(Counter{});
    int calls = 0;
    app.subscribe<Changed>(
           other, std::function<void(const Changed&, App&)>([&](const Changed&, App&) { ++calls; }))
        .detach();
    app.emit(other, Changed{1});
    const auto id = other.id();
    other.reset();
    EXPECT_EQ(calls, 1);
    (void)id;
}

// A handler that subscribes (enough to move the emitter's list), ends a later
// subscription and emits in turn: the ended one is not called, the new ones
// hear only the events sent after they were made.
TEST(Events, HandlersMaySubscribeUnsubscribeAndEmitDuringDispatch) {
    App app;
    auto emitter = app.insert(Counter{});
    std::vector<std::string> log;
    std::vector<Subscription> made;
    Subscription later;
    auto first = app.subscribe<Changed>(
        emitter, std::function<void(const Changed&, App&)>([&](const Changed& c, App& a) {
            log.push_back("a" + std::to_string(c.to));
            if (c.to != 1) return;
            for (int i = 0; i < 100; ++i)
                made.push_back(a.subscribe<Changed>(
                    emitter,
                    std::function<void(const Changed&, App&)>([&, i](const Changed& c, App&) {
                        if (i == 99) log.push_back("new" + std::to_string(c.to));
                    })));
            later.end();
            a.emit(emitter, Changed{2});
        }));
    later = app.subscribe<Changed>(
        emitter, std::function<void(const Changed&, App&)>(
                     [&](const Changed& c, App&) { log.push_back("b" + std::to_string(c.to)); }));
    app.emit(emitter, Changed{1});
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "new2"}));
    app.emit(emitter, Changed{3});
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "new2", "a3", "new3"}));
    made.clear();
    app.emit(emitter, Changed{4});
    EXPECT_EQ(log.back(), "a4");
}

TEST(Executor, TimersAndTasksRunInOrderOnTheFakeClock) {
    std::shared_ptr<FakeClock> clock;
    auto app = fake_app(clock);
    std::vector<std::string> log;
    app->after(30ms, [&](App& a) {
        log.push_back("t30@" +
                      std::to_string((a.now() - Instant{1'000'000'000}).count() / 1'000'000));
        a.spawn([&](App&) { log.push_back("task-from-t30"); });
    });
    app->after(10ms, [&](App&) { log.push_back("t10"); });
    const auto cancelled = app->after(20ms, [&](App&) { log.push_back("t20"); });
    app->after(10ms, [&](App&) { log.push_back("t10b"); });  // same deadline: set order
    app->spawn([&](App&) { log.push_back("task"); });
    app->cancel(cancelled);
    app->run_until_idle();
    EXPECT_EQ(log, (std::vector<std::string>{"task"}));
    app->advance(15ms);
    EXPECT_EQ(log, (std::vector<std::string>{"task", "t10", "t10b"}));
    app->advance(100ms);
    EXPECT_EQ(log, (std::vector<std::string>{"task", "t10", "t10b", "t30@30", "task-from-t30"}));
    EXPECT_FALSE(app->next_deadline());
}

TEST(Executor, RepeatingTimerStopsItself) {
    std::shared_ptr<FakeClock> clock;
    auto app = fake_app(clock);
    int ticks = 0;
    std::function<void(App&)> tick = [&](App& a) {
        if (++ticks < 3) a.after(33ms, tick);
    };
    app->after(33ms, tick);
    app->advance(1s);
    EXPECT_EQ(ticks, 3);
}

TEST(Executor, BackgroundResultComesBackAsForegroundTask) {
    App app;
    const auto ui_thread = std::this_thread::get_id();
    std::thread::id worker;
    int result = 0;
    std::thread::id continued_on;
    app.background<int>(
        [&] {
            worker = std::this_thread::get_id();
            return 6 * 7;
        },
        [&](int r, App&) {
            result = r;
            continued_on = std::this_thread::get_id();
        });
    app.wait_background();
    EXPECT_EQ(result, 0);  // not yet: it waits for the UI thread
    app.run_until_idle();
    EXPECT_EQ(result, 42);
    EXPECT_NE(worker, ui_thread);
    EXPECT_EQ(continued_on, ui_thread);
}

// The hook runs once the last result is taken in, not while other work still
// runs, and not for a result whose continuation started more work.
TEST(Executor, TheSettledHookRunsWhenTheLastBackgroundWorkHasComeBack) {
    App app;
    int settled = 0;
    app.when_background_settles([&](App&) { ++settled; });
    std::promise<void> release;
    auto held = release.get_future().share();
    app.background<int>([] { return 1; }, [](int, App&) {});
    app.background<int>(
        [held] {
            held.wait();
            return 2;
        },
        [](int, App&) {});
    // The first result comes back while the second work still runs.
    for (int i = 0; i < 200 && settled == 0; ++i) {
        app.run_until_idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(settled, 0);
    release.set_value();
    app.wait_background();
    app.run_until_idle();
    EXPECT_EQ(settled, 1);
    // A continuation that starts more work: settled only after that one.
    app.background<int>(
        [] { return 3; },
        [](int, App& app) { app.background<int>([] { return 4; }, [](int, App&) {}); });
    app.wait_background();
    app.run_until_idle();
    app.wait_background();
    app.run_until_idle();
    EXPECT_EQ(settled, 2);
}

// What a background work captured ends with the work, on its thread, before
// the result is handed back: once wait_background returns nothing of it is
// left for the UI thread to race. The capture here is slow to end, so that an
// end after the hand-back shows.
TEST(Executor, WhatTheWorkCapturedEndsBeforeItsResultComesBack) {
    struct SlowToEnd {
        std::atomic<bool>& gone;
        std::atomic<std::thread::id>& ended_on;
        ~SlowToEnd() {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ended_on = std::this_thread::get_id();
            gone = true;
        }
    };
    // Declared before the App, which joins its threads when it goes.
    std::atomic<bool> gone{false};
    std::atomic<std::thread::id> ended_on{};
    App app;
    bool gone_when_continued = false;
    // The work holds the only share of its capture.
    app.background<int>([capture = std::make_shared<SlowToEnd>(gone, ended_on)] { return 1; },
                        [&](int, App&) { gone_when_continued = gone; });
    app.wait_background();
    EXPECT_TRUE(gone) << "the work's capture outlived the hand-back";
    app.run_until_idle();
    EXPECT_TRUE(gone_when_continued);
    EXPECT_NE(ended_on.load(), std::this_thread::get_id());
}

// Every finished background task's thread is joined once its result is
// handed back, so a long session does not pile up finished threads (each one
// keeps its stack mapped until it is joined).
TEST(Executor, FinishedBackgroundThreadsDoNotPileUp) {
    const auto mappings = [] {
        std::ifstream maps("/proc/self/maps");
        return std::count(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>(),
                          '\n');
    };
    App app;
    int sum = 0;
    const auto run = [&] {
        app.background<int>([] { return 1; }, [&](int r, App&) { sum += r; });
        app.wait_background();
        app.run_until_idle();
    };
    for (int i = 0; i < 20; ++i) run();  // the allocator's thread-stack cache fills
    const auto before = mappings();
    for (int i = 0; i < 200; ++i) run();
    EXPECT_EQ(sum, 220);
    EXPECT_LT(mappings() - before, 40);
}

#if defined(__linux__)
// Background work gives way to the UI thread: it runs below the UI thread's
// priority, and the UI thread keeps its own.
TEST(Executor, BackgroundWorkRunsBelowTheUiThreadsPriority) {
    const auto niceness = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
    const int ui_before = niceness();
    App app;
    int worker = ui_before;
    app.background<int>([&] { return niceness(); }, [&](int n, App&) { worker = n; });
    app.wait_background();
    app.run_until_idle();
    EXPECT_GT(worker, ui_before);
    EXPECT_EQ(niceness(), ui_before);
}
#endif

TEST(Keys, KeystrokesParse) {
    struct Case {
        const char* text;
        bool ok, control, alt, shift;
        const char* key;
    };
    const Case cases[] = {
        {"secondary-k", true, true, false, false, "k"},
        {"ctrl-shift-p", true, true, false, true, "p"},
        {"alt-enter", true, false, true, false, "enter"},
        {"secondary--", true, true, false, false, "-"},
        {"-", true, false, false, false, "-"},
        {"escape", true, false, false, false, "escape"},
        {"hyper-k", false, false, false, false, ""},
        {"", false, false, false, false, ""},
    };
    for (const auto& c : cases) {
        const auto k = Keystroke::parse(c.text);
        ASSERT_EQ(k.has_value(), c.ok) << c.text;
        if (!k) continue;
        EXPECT_EQ(k->control, c.control) << c.text;
        EXPECT_EQ(k->alt, c.alt) << c.text;
        EXPECT_EQ(k->shift, c.shift) << c.text;
        EXPECT_EQ(k->key, c.key) << c.text;
    }
}

TEST(Keys, BindingsDispatchActionsWithSecondaryAsControl) {
    App app;
    std::vector<std::string> ran;
    app.on_action("tovik::Open", [&](Window*, App&) { ran.push_back("open"); });
    app.on_action("tovik::Find", [&](Window*, App&) { ran.push_back("find"); });
    app.on_action("tovik_page::Find", [&](Window*, App&) { ran.push_back("page-find"); });
    ASSERT_TRUE(app.keymap().bind("secondary-o", "tovik::Open"));
    ASSERT_TRUE(app.keymap().bind("secondary-f", "tovik::Find"));
    ASSERT_TRUE(app.keymap().bind("secondary-f", "tovik_page::Find", "page"));
    EXPECT_FALSE(app.keymap().bind("super-x", "tovik::Nothing"));
    Window& w = app.open_window({100, 100}, [](Window&, App&) { return AnyView{}; });
    Keystroke ctrl_o;
    ctrl_o.control = true;
    ctrl_o.key = "o";
    EXPECT_TRUE(w.key_down({ctrl_o, ""}));
    Keystroke plain_o;
    plain_o.key = "o";
    EXPECT_FALSE(w.key_down({plain_o, "o"}));
    EXPECT_EQ(app.keymap().lookup(*Keystroke::parse("ctrl-f"), {"page"}), "tovik_page::Find");
    EXPECT_EQ(app.keymap().lookup(*Keystroke::parse("ctrl-f"), {}), "tovik::Find");
    EXPECT_EQ(ran, (std::vector<std::string>{"open"}));
}

TEST(Executor, WorkPostedFromAnotherThreadRunsOnThisOneAndWakesTheLoop) {
    auto app = std::make_unique<App>();
    std::atomic<int> wakes = 0;
    app->set_waker([&] { ++wakes; });
    const Poster poster = app->poster();
    const auto ui_thread = std::this_thread::get_id();
    std::vector<int> ran;
    std::thread::id ran_on;
    std::thread([&] {
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(poster.post([&ran, &ran_on, i](App&) {
                ran.push_back(i);
                ran_on = std::this_thread::get_id();
            }));
    }).join();
    EXPECT_EQ(wakes, 3);
    EXPECT_TRUE(ran.empty()) << "it waits for the UI thread";
    app->run_until_idle();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ran_on, ui_thread);
    // Posted work is no background work: it does not count towards settling.
    int settled = 0;
    app->when_background_settles([&](App&) { ++settled; });
    poster.post([](App&) {});
    app->run_until_idle();
    EXPECT_EQ(settled, 0);
    // Once the application is gone a post is dropped and wakes nothing.
    app.reset();
    EXPECT_FALSE(poster.post([](App&) { ADD_FAILURE() << "ran after the application went"; }));
    EXPECT_EQ(wakes, 4);
}

namespace {
struct Ledger {
    std::vector<std::string> lines;
};
struct Posted {
    std::string what;
};
}  // namespace

// A subscriber that answers its emitter by writing to it finds the emitter at
// rest: the emitter's update has run to its end before anyone hears of it, and
// what the answer raises in turn comes after that.
TEST(Updates, EventsRaisedInsideAnUpdateArriveAfterItReturns) {
    App app;
    auto emitter = app.insert(Ledger{});
    auto answerer = app.insert(Ledger{});
    std::vector<std::string> observed;
    auto watch = app.observe(
        emitter.id(), [&](App&) { observed.push_back(std::to_string(emitter->lines.size())); });
    auto reply = app.subscribe<Posted>(
        emitter, answerer,
        std::function<void(Ledger&, const Posted&, App&)>([&](Ledger& me, const Posted& p, App& a) {
            me.lines.push_back("heard " + p.what);
            if (p.what != "first") return;
            a.update(emitter, [&](Ledger& l, App& a) {
                l.lines.push_back("answer");
                a.emit(emitter, Posted{"second"});
                l.lines.push_back("answer done");
            });
        }));
    app.update(emitter, [&](Ledger& l, App& a) {
        l.lines.push_back("post");
        a.emit(emitter, Posted{"first"});
        l.lines.push_back("post done");
    });
    EXPECT_EQ(emitter->lines,
              (std::vector<std::string>{"post", "post done", "answer", "answer done"}));
    EXPECT_EQ(answerer->lines, (std::vector<std::string>{"heard first", "heard second"}));
    // Observers hear of the emitter's two updates after both are whole.
    EXPECT_EQ(observed, (std::vector<std::string>{"4", "4"}));
}

// In every build: neither put off with what its lambda refers to gone by
// then, nor answered with a made-up value.
TEST(UpdatesDeathTest, AnUpdateOfAnEntityBeingUpdatedStopsNamingItsType) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    App app;
    auto e = app.insert(Ledger{});
    const std::vector<std::pair<const char*, std::function<void(App&)>>> nested = {
        {"changing it",
         [&](App& a) { a.update(e, [](Ledger& l, App&) { l.lines.push_back("inner"); }); }},
        {"answering from it",
         [&](App& a) {
             const bool answer = a.update(e, [](Ledger& l, App&) { return l.lines.empty(); });
             EXPECT_TRUE(answer);
         }},
    };
    for (const auto& [name, inner] : nested) {
        SCOPED_TRACE(name);
        EXPECT_DEATH(app.update(e, [&](Ledger&, App& a) { inner(a); }),
                     "update of .*Ledger while it is being updated");
    }
}
