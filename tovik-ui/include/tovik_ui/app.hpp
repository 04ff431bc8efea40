#pragma once

// The application context: entities, globals with observers, events and
// subscriptions, the foreground executor with background tasks and timers on an
// injectable clock, actions, the platform services and the open windows. All of
// it is used from the UI thread only; background tasks hand their results back
// to it.

#include <tovik_ui/clock.hpp>
#include <tovik_ui/entity.hpp>
#include <tovik_ui/geometry.hpp>
#include <tovik_ui/image.hpp>
#include <tovik_ui/keymap.hpp>

#include <any>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace tovik_ui {

class App;
class Window;
class View;
class TextSystem;

// Hands work from any thread to the UI thread: what is posted runs there in
// the order posted, and the platform's event loop is woken for it. Posts
// after the application is gone are dropped.
class Poster {
  public:
    // False once the application is gone.
    bool post(std::function<void(App&)> task) const;

  private:
    friend class App;
    struct Box {
        std::mutex mutex;
        App* app = nullptr;
    };
    explicit Poster(std::shared_ptr<Box> box) : box_(std::move(box)) {}
    std::shared_ptr<Box> box_;
};

// What the host platform offers beyond drawing: clipboard, file dialogs, window
// moves. The headless one keeps the clipboard in memory and answers dialogs with
// nothing.
class Platform {
  public:
    virtual ~Platform() = default;
    virtual void write_clipboard(std::string text) { clipboard_ = std::move(text); }
    virtual std::string read_clipboard() { return clipboard_; }
    // The clipboard's text for a paste, handed to `then` on the UI thread: at
    // once here; later where another program holds the clipboard, so that the
    // window goes on while that program sends a long text. Pastes asked for
    // one after the other are handed over in that order.
    virtual void read_clipboard_then(std::function<void(std::string)> then) {
        then(read_clipboard());
    }
    virtual std::optional<std::string> pick_file(std::string_view /*title*/) {
        return std::nullopt;
    }
    virtual void start_window_move(Window&) {}
    virtual void request_frame(Window&) {}
    // Paints the given part of the window again from the tree it shows, without
    // a new frame (a part that moves by the clock alone). Nothing here: a
    // headless window is drawn when asked.
    virtual void request_repaint(Window&, Rect) {}
    // Brings the window in front of the others and gives it the keyboard.
    // Headless there is nothing to raise: the call is noted, newest last.
    virtual void raise_window(Window& window) { raised_.push_back(&window); }
    const std::vector<const Window*>& raised() const { return raised_; }

  private:
    std::string clipboard_;
    std::vector<const Window*> raised_;
};

using TimerId = std::uint64_t;
using ActionHandler = std::function<void(Window*, App&)>;

class App {
  public:
    explicit App(std::shared_ptr<Clock> clock = std::make_shared<SystemClock>(),
                 std::shared_ptr<Platform> platform = std::make_shared<Platform>(),
                 std::shared_ptr<TextSystem> text = nullptr);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Instant now() const { return clock_->now(); }
    Clock& clock() { return *clock_; }
    Platform& platform() { return *platform_; }
    TextSystem& text_system() { return *text_; }
    void set_text_system(std::shared_ptr<TextSystem> text) { text_ = std::move(text); }

    // --- entities
    template <class T>
    Entity<T> insert(T value) {
        return Entity<T>(
            std::make_shared<EntityCell<T>>(EntityCell<T>{++next_entity_, std::move(value)}));
    }
    // Inserts the value, then lets `wire` finish it with its own handle (the
    // subscriptions it keeps) before anyone else holds it: nobody observes it
    // yet, so nobody is told.
    template <class T, class F>
    Entity<T> insert(T value, F&& wire) {
        Entity<T> e = insert(std::move(value));
        wire(e.cell()->value, e);
        return e;
    }
    // Runs f on the entity's value, then tells its observers. The one way to
    // change an entity: everyone else reads it through its const view.
    //
    // Updates never nest on one entity: the value is a plain reference into the
    // cell, so a second update of it further down the same stack would change
    // it under the first one's feet (and the callers' lambdas hold references
    // into frames that a later run would no longer find). Such an update stops
    // the program in every build, naming the entity's type. Events and
    // notifications raised inside an update wait for the outermost one to
    // return, so that a subscriber that answers its emitter finds the emitter
    // at rest.
    template <class T, class F>
    auto update(const Entity<T>& e, F&& f) -> std::invoke_result_t<F&, T&, App&> {
        using R = std::invoke_result_t<F&, T&, App&>;
        T& value = e.cell()->value;
        if (updating(e.id())) refuse_nested_update(typeid(T));
        const UpdateScope scope(*this, e.id());
        if constexpr (std::is_void_v<R>) {
            f(value, *this);
            notify(e.id());
        } else {
            auto r = f(value, *this);
            notify(e.id());
            return r;
        }
    }
    // Whether an update of the entity is under way further up the stack.
    bool updating(EntityId id) const;
    // Runs f at once outside every update, otherwise once the outermost
    // update has returned: for a continuation that updates what its caller
    // may be updating.
    void after_updates(std::function<void(App&)> f) { defer(std::move(f)); }
    // Tells the observers of an entity that it changed and asks every window for
    // a frame; inside an update, once the outermost update has returned.
    void notify(EntityId id);
    Subscription observe(EntityId id, std::function<void(App&)> f);

    // --- events between entities: a subscription ends when it is dropped, when
    // the emitter is dropped, or when the subscriber is dropped.
    template <class E, class T>
    Subscription subscribe(const Entity<T>& emitter, std::function<void(const E&, App&)> f) {
        return add_subscription(
            emitter.id(), std::weak_ptr<void>(emitter.cell()), {}, false, typeid(E),
            [f = std::move(f)](const std::any& ev, App& app) { f(*std::any_cast<E>(&ev), app); });
    }
    template <class E, class T, class S>
    Subscription subscribe(const Entity<T>& emitter, const Entity<S>& subscriber,
                           std::function<void(S&, const E&, App&)> f) {
        std::weak_ptr<EntityCell<S>> weak = subscriber.cell();
        return add_subscription(emitter.id(), std::weak_ptr<void>(emitter.cell()),
                                std::weak_ptr<void>(subscriber.cell()), true, typeid(E),
                                [f = std::move(f), weak](const std::any& ev, App& app) {
                                    if (auto s = weak.lock())
                                        app.update(Entity<S>(std::move(s)), [&](S& me, App& a) {
                                            f(me, *std::any_cast<E>(&ev), a);
                                        });
                                });
    }
    template <class E, class T>
    void emit(const Entity<T>& emitter, E event) {
        raise(emitter.id(), typeid(E), std::any(std::move(event)));
    }

    // --- globals: one value per type; storing replaces it and tells observers.
    template <class T>
    void set_global(T value) {
        globals_[typeid(T)] = std::make_shared<std::any>(std::move(value));
        global_changed(typeid(T));
    }
    template <class T>
    T* try_global() {
        auto it = globals_.find(typeid(T));
        return it == globals_.end() ? nullptr : std::any_cast<T>(it->second.get());
    }
    template <class T>
    bool has_global() const {
        return globals_.contains(typeid(T));
    }
    // The global, made with T{} when absent (without telling observers).
    template <class T>
    T& global_or_default() {
        auto& slot = globals_[typeid(T)];
        if (!slot) slot = std::make_shared<std::any>(T{});
        return *std::any_cast<T>(slot.get());
    }
    // Changes the global in place (made with T{} when absent) and tells observers.
    template <class T, class F>
    void update_global(F&& f) {
        f(global_or_default<T>(), *this);
        global_changed(typeid(T));
    }
    template <class T>
    Subscription observe_global(std::function<void(App&)> f) {
        auto active = std::make_shared<bool>(true);
        global_observers_.push_back({typeid(T), active, std::move(f)});
        return Subscription(active);
    }

    // --- executor. Foreground tasks run on the UI thread in the order they were
    // spawned; background work runs on its own thread and its continuation comes
    // back as a foreground task (the work and what it captured end on that
    // thread before the continuation is handed back; the continuation ends on
    // the UI thread); timers fire in deadline order (then in the order they
    // were set).
    void spawn(std::function<void(App&)> task);
    template <class R>
    void background(std::function<R()> work, std::function<void(R, App&)> then) {
        start_background([work = std::move(work), then = std::move(then)]() mutable {
            auto result = std::make_shared<R>(work());
            return std::function<void(App&)>([then = std::move(then), result](App& app) mutable {
                then(std::move(*result), app);
            });
        });
    }
    TimerId after(Duration d, std::function<void(App&)> f);
    void cancel(TimerId id);
    std::optional<Instant> next_deadline() const;
    // Runs every ready foreground task and every timer due by now, until none is
    // left.
    void run_until_idle();
    // Moves a FakeClock forward by d, firing the timers in between at their own
    // instants, then runs until idle.
    void advance(Duration d);
    // Blocks until every background task has handed its result back (and so
    // has let go of what its work captured).
    void wait_background();
    // Called from any thread after a background result arrived or work was
    // posted (the platform wakes its event loop with it).
    void set_waker(std::function<void()> waker);
    // The way other threads hand work to this one (see `Poster`).
    Poster poster() const { return Poster(poster_box_); }
    // Called on the UI thread whenever the results of all background work
    // have been taken in and none is running any more.
    void when_background_settles(std::function<void(App&)> settled);

    // --- actions
    void on_action(std::string name, ActionHandler handler);
    bool dispatch_action(std::string_view name, Window* window);
    Keymap& keymap() { return keymap_; }

    // --- windows
    Window& open_window(Size size, std::function<std::shared_ptr<View>(Window&, App&)> root);
    const std::vector<std::unique_ptr<Window>>& windows() const { return windows_; }
    void close_window(Window& w);
    void refresh_windows();
    // Removes an image from every window's image store.
    void drop_image(ImageId id);

  private:
    using AnyHandler = std::function<void(const std::any&, App&)>;
    struct SubscriptionRecord {
        EntityId emitter;
        std::weak_ptr<void> emitter_alive;
        std::weak_ptr<void> subscriber_alive;
        bool has_subscriber;
        std::type_index type;
        std::shared_ptr<bool> active;
        AnyHandler f;
        bool live() const {
            return *active && !emitter_alive.expired() &&
                   (!has_subscriber || !subscriber_alive.expired());
        }
    };
    struct Observer {
        EntityId id;
        std::shared_ptr<bool> active;
        std::function<void(App&)> f;
    };
    struct GlobalObserver {
        std::type_index type;
        std::shared_ptr<bool> active;
        std::function<void(App&)> f;
    };
    struct Timer {
        Instant deadline;
        TimerId id;
        std::function<void(App&)> f;
    };

    // Marks an entity as being updated for its lifetime; the outermost one
    // delivers, when it ends, what the updates put off.
    class UpdateScope {
      public:
        UpdateScope(App& app, EntityId id);
        ~UpdateScope();
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

      private:
        App& app_;
    };
    friend class UpdateScope;
    // Stops the program: an update of an entity already being updated.
    [[noreturn]] void refuse_nested_update(const std::type_info& type);
    // Runs f now outside every update, otherwise once the outermost has ended.
    void defer(std::function<void(App&)> f);
    void deliver_deferred();

    Subscription add_subscription(EntityId emitter, std::weak_ptr<void> emitter_alive,
                                  std::weak_ptr<void> subscriber_alive, bool has_subscriber,
                                  std::type_index type, AnyHandler f);
    void raise(EntityId emitter, std::type_index type, std::any event);
    void emit_any(EntityId emitter, std::type_index type, const std::any& event);
    void sweep_subscriptions();
    void global_changed(std::type_index type);
    void start_background(std::function<std::function<void(App&)>()> work);
    bool run_one_round();

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Platform> platform_;
    std::shared_ptr<TextSystem> text_;
    EntityId next_entity_ = 0;
    // Subscriptions by emitter, each list in the order they were made. A record
    // keeps its address while it is held, and records are removed only when no
    // event is being dispatched, so a handler may subscribe, end subscriptions
    // or emit in turn.
    std::unordered_map<EntityId, std::vector<std::unique_ptr<SubscriptionRecord>>> subscriptions_;
    std::size_t subscription_count_ = 0;
    std::size_t sweep_at_ = 0;
    int dispatching_ = 0;
    // The entities being updated, innermost last, and what waits for the
    // outermost update to end, in the order it was raised.
    std::vector<EntityId> updating_;
    std::deque<std::function<void(App&)>> deferred_;
    bool delivering_ = false;
    std::vector<Observer> observers_;
    std::unordered_map<std::type_index, std::shared_ptr<std::any>> globals_;
    std::vector<GlobalObserver> global_observers_;
    std::deque<std::function<void(App&)>> tasks_;
    std::map<std::pair<Instant, TimerId>, std::function<void(App&)>> timers_;
    TimerId next_timer_ = 0;
    std::unordered_map<std::string, ActionHandler> actions_;
    Keymap keymap_;
    std::vector<std::unique_ptr<Window>> windows_;

    // background hand-back
    std::mutex inbox_mutex_;
    std::condition_variable inbox_cv_;
    std::vector<std::function<void(App&)>> inbox_;
    std::size_t running_background_ = 0;
    // Threads of background tasks, joined on the UI thread once they say they
    // are done (a finished thread keeps its stack until it is joined).
    std::unordered_map<std::thread::id, std::thread> threads_;
    std::vector<std::thread::id> finished_;
    void join_finished();
    std::function<void()> waker_;
    std::function<void(App&)> settled_;
    // Work posted by other threads; unlike background results, it does not
    // count towards background work settling.
    std::vector<std::function<void(App&)>> posted_;
    std::shared_ptr<Poster::Box> poster_box_ = std::make_shared<Poster::Box>();
    friend class Poster;
};

// A handler that changes an entity: the callable for any element event whose
// last argument is the App (click, mouse down, key, drag, resize, pick …) that
// runs f(value, the event's arguments …) inside App::update, so the entity's
// observers hear of the change and the windows draw again. The handler's answer
// (a key handler's bool) comes back; once the entity is gone the handler does
// nothing and answers the answer type's default.
template <class T, class F>
auto listener(WeakEntity<T> weak, F f) {
    return [weak = std::move(weak), f = std::move(f)](auto&&... args) {
        static_assert(sizeof...(args) > 0, "an element event hands the App over last");
        App& app = std::get<sizeof...(args) - 1>(std::forward_as_tuple(args...));
        using R = std::invoke_result_t<const F&, T&, decltype(args)...>;
        auto entity = weak.upgrade();
        if (!entity) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return app.update(*entity, [&](T& value, App&) -> R { return f(value, args...); });
    };
}
template <class T, class F>
auto listener(const Entity<T>& entity, F f) {
    return listener(entity.downgrade(), std::move(f));
}

}  // namespace tovik_ui
