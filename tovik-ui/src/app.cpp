#include <tovik_ui/app.hpp>
#include <tovik_ui/text.hpp>
#include <tovik_ui/window.hpp>

#include <tovik_common/fatal.hpp>
#include <tovik_common/priority.hpp>

#include <fmt/format.h>

#include <cxxabi.h>
#include <algorithm>
#include <cstdlib>

namespace tovik_ui {

Instant SystemClock::now() const {
    return std::chrono::duration_cast<Instant>(std::chrono::steady_clock::now().time_since_epoch());
}

App::App(std::shared_ptr<Clock> clock, std::shared_ptr<Platform> platform,
         std::shared_ptr<TextSystem> text)
    : clock_(std::move(clock)),
      platform_(std::move(platform)),
      text_(text ? std::move(text) : std::make_shared<FakeTextSystem>()) {
    poster_box_->app = this;
}

App::~App() {
    {
        // A post under way finishes first; later ones find no application.
        std::lock_guard lock(poster_box_->mutex);
        poster_box_->app = nullptr;
    }
    for (auto& [id, t] : threads_)
        if (t.joinable()) t.join();
    windows_.clear();
}

bool App::updating(EntityId id) const {
    return std::find(updating_.begin(), updating_.end(), id) != updating_.end();
}

App::UpdateScope::UpdateScope(App& app, EntityId id) : app_(app) { app.updating_.push_back(id); }

App::UpdateScope::~UpdateScope() {
    app_.updating_.pop_back();
    if (app_.updating_.empty()) app_.deliver_deferred();
}

void App::refuse_nested_update(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const std::string shown = status == 0 && name ? name : type.name();
    std::free(name);
    tovik_common::fatal(fmt::format("an update of {} while it is being updated", shown));
}

void App::defer(std::function<void(App&)> f) {
    if (updating_.empty() && !delivering_) {
        f(*this);
        return;
    }
    deferred_.push_back(std::move(f));
}

void App::deliver_deferred() {
    // One loop delivers everything, also what the deliveries raise, so the
    // stack stays one update deep however long the chain of answers.
    if (delivering_) return;
    delivering_ = true;
    while (!deferred_.empty()) {
        auto f = std::move(deferred_.front());
        deferred_.pop_front();
        f(*this);
    }
    delivering_ = false;
}

void App::notify(EntityId id) {
    if (!updating_.empty()) {
        deferred_.push_back([id](App& app) { app.notify(id); });
        return;
    }
    std::erase_if(observers_, [](const Observer& o) { return !*o.active; });
    const auto snapshot = observers_;
    for (const auto& o : snapshot)
        if (o.id == id && *o.active) o.f(*this);
    refresh_windows();
}

Subscription App::observe(EntityId id, std::function<void(App&)> f) {
    auto active = std::make_shared<bool>(true);
    observers_.push_back({id, active, std::move(f)});
    return Subscription(active);
}

namespace {
// Below this many records the whole table is not swept.
constexpr std::size_t SWEEP_MINIMUM = 256;
}  // namespace

Subscription App::add_subscription(EntityId emitter, std::weak_ptr<void> emitter_alive,
                                   std::weak_ptr<void> subscriber_alive, bool has_subscriber,
                                   std::type_index type, AnyHandler f) {
    // Records of emitters that never emit again go in a sweep when the table has
    // doubled since the last one: constant cost per subscription.
    if (dispatching_ == 0 && subscription_count_ >= std::max(sweep_at_, SWEEP_MINIMUM))
        sweep_subscriptions();
    auto active = std::make_shared<bool>(true);
    subscriptions_[emitter].push_back(std::make_unique<SubscriptionRecord>(
        SubscriptionRecord{emitter, std::move(emitter_alive), std::move(subscriber_alive),
                           has_subscriber, type, active, std::move(f)}));
    ++subscription_count_;
    return Subscription(active);
}

void App::sweep_subscriptions() {
    subscription_count_ = 0;
    for (auto it = subscriptions_.begin(); it != subscriptions_.end();) {
        std::erase_if(it->second, [](const auto& r) { return !r->live(); });
        if (it->second.empty()) {
            it = subscriptions_.erase(it);
        } else {
            subscription_count_ += it->second.size();
            ++it;
        }
    }
    sweep_at_ = 2 * subscription_count_;
}

void App::raise(EntityId emitter, std::type_index type, std::any event) {
    if (updating_.empty()) {
        emit_any(emitter, type, event);
        return;
    }
    deferred_.push_back([emitter, type, event = std::move(event)](App& app) {
        app.emit_any(emitter, type, event);
    });
}

void App::emit_any(EntityId emitter, std::type_index type, const std::any& event) {
    const auto found = subscriptions_.find(emitter);
    if (found == subscriptions_.end()) return;
    // The list stays where it is while handlers run (a map's values keep their
    // addresses when it grows, and nothing is removed during a dispatch).
    auto& list = found->second;
    struct Depth {
        int& n;
        explicit Depth(int& d) : n(++d) {}
        ~Depth() { --n; }
    };
    {
        const Depth depth(dispatching_);
        // Subscriptions made by the handlers wait for the next event.
        const std::size_t count = list.size();
        for (std::size_t i = 0; i < count; ++i) {
            const SubscriptionRecord& r = *list[i];
            if (r.type == type && r.live()) r.f(event, *this);
        }
    }
    if (dispatching_ > 0) return;
    const std::size_t before = list.size();
    std::erase_if(list, [](const auto& r) { return !r->live(); });
    subscription_count_ -= before - list.size();
    if (list.empty()) subscriptions_.erase(emitter);
}

void App::global_changed(std::type_index type) {
    std::erase_if(global_observers_, [](const GlobalObserver& o) { return !*o.active; });
    const auto snapshot = global_observers_;
    for (const auto& o : snapshot)
        if (o.type == type && *o.active) o.f(*this);
}

void App::spawn(std::function<void(App&)> task) { tasks_.push_back(std::move(task)); }

TimerId App::after(Duration d, std::function<void(App&)> f) {
    const TimerId id = ++next_timer_;
    timers_.emplace(std::pair{now() + d, id}, std::move(f));
    return id;
}

void App::cancel(TimerId id) {
    std::erase_if(timers_, [id](const auto& kv) { return kv.first.second == id; });
}

std::optional<Instant> App::next_deadline() const {
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first.first;
}

void App::start_background(std::function<std::function<void(App&)>()> work) {
    {
        std::lock_guard lock(inbox_mutex_);
        ++running_background_;
    }
    join_finished();
    std::thread thread([this, work = std::move(work)]() mutable {
        // Nobody waits on this thread the way they wait on a frame: while a
        // large invoice is read, checked and typeset on every core, the
        // window's thread still gets a core first.
        tovik_common::priority::lower_this_thread();
        auto then = work();
        // What the work captured ends here, on this thread, before its result
        // goes back: once the UI thread sees the result (or wait_background
        // returns), nothing the work held is still being torn down under it.
        work = nullptr;
        std::function<void()> waker;
        {
            std::lock_guard lock(inbox_mutex_);
            inbox_.push_back(std::move(then));
            finished_.push_back(std::this_thread::get_id());
            --running_background_;
            waker = waker_;
        }
        inbox_cv_.notify_all();
        if (waker) waker();
    });
    const auto id = thread.get_id();
    threads_.emplace(id, std::move(thread));
}

void App::join_finished() {
    std::vector<std::thread::id> done;
    {
        std::lock_guard lock(inbox_mutex_);
        done.swap(finished_);
    }
    for (const auto id : done) {
        const auto it = threads_.find(id);
        if (it == threads_.end()) continue;
        it->second.join();
        threads_.erase(it);
    }
}

bool Poster::post(std::function<void(App&)> task) const {
    if (!box_) return false;
    // Held while the loop is woken, so that the application cannot go away
    // under the waker.
    std::lock_guard lock(box_->mutex);
    App* app = box_->app;
    if (!app) return false;
    std::function<void()> waker;
    {
        std::lock_guard inbox(app->inbox_mutex_);
        app->posted_.push_back(std::move(task));
        waker = app->waker_;
    }
    if (waker) waker();
    return true;
}

void App::set_waker(std::function<void()> waker) {
    std::lock_guard lock(inbox_mutex_);
    waker_ = std::move(waker);
}

void App::when_background_settles(std::function<void(App&)> settled) {
    settled_ = std::move(settled);
}

void App::wait_background() {
    std::unique_lock lock(inbox_mutex_);
    inbox_cv_.wait(lock, [this] { return running_background_ == 0; });
}

bool App::run_one_round() {
    bool did = false;
    bool settled = false;
    {
        std::vector<std::function<void(App&)>> arrived;
        std::vector<std::function<void(App&)>> posted;
        {
            std::lock_guard lock(inbox_mutex_);
            arrived.swap(inbox_);
            posted.swap(posted_);
            settled = !arrived.empty() && running_background_ == 0;
        }
        for (auto& f : posted) tasks_.push_back(std::move(f));
        for (auto& f : arrived) tasks_.push_back(std::move(f));
        join_finished();
    }
    while (!tasks_.empty()) {
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        task(*this);
        did = true;
    }
    // A result taken in may have started more work.
    if (settled && settled_) {
        std::lock_guard lock(inbox_mutex_);
        settled = running_background_ == 0 && inbox_.empty();
    }
    if (settled && settled_) settled_(*this);
    while (!timers_.empty() && timers_.begin()->first.first <= now()) {
        auto node = timers_.extract(timers_.begin());
        node.mapped()(*this);
        did = true;
        while (!tasks_.empty()) {
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            task(*this);
        }
    }
    return did;
}

void App::run_until_idle() {
    for (int guard = 0; guard < 1'000'000 && run_one_round(); ++guard) {
    }
}

void App::advance(Duration d) {
    auto* fake = dynamic_cast<FakeClock*>(clock_.get());
    if (!fake) tovik_common::fatal("App::advance needs a FakeClock");
    const Instant target = fake->now() + d;
    run_until_idle();
    while (!timers_.empty() && timers_.begin()->first.first <= target) {
        fake->set(std::max(fake->now(), timers_.begin()->first.first));
        run_until_idle();
    }
    fake->set(target);
    run_until_idle();
}

void App::on_action(std::string name, ActionHandler handler) {
    actions_[std::move(name)] = std::move(handler);
}

bool App::dispatch_action(std::string_view name, Window* window) {
    auto it = actions_.find(std::string(name));
    if (it == actions_.end()) return false;
    auto handler = it->second;
    handler(window, *this);
    return true;
}

Window& App::open_window(Size size, std::function<std::shared_ptr<View>(Window&, App&)> root) {
    windows_.push_back(std::make_unique<Window>(*this, size, std::move(root)));
    return *windows_.back();
}

void App::close_window(Window& w) {
    std::erase_if(windows_, [&](const auto& p) { return p.get() == &w; });
}

void App::refresh_windows() {
    for (auto& w : windows_) w->request_frame();
}

}  // namespace tovik_ui
