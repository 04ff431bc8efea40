#pragma once

// Popup lifetime: a closing popup stays for its exit animation and is removed
// by a one-shot task when the animation's span has passed.

#include <tovik_gui_next/motion/spec.hpp>

#include <tovik_ui/app.hpp>

namespace tovik_gui_next::popup {

using motion::spec::MotionSpec;

struct Popup {
    enum class Phase : unsigned char { Open, Closing, Gone };
    MotionSpec exit;
    Phase phase = Phase::Open;
    tovik_ui::Instant since{};

    void close(tovik_ui::App& app) {
        phase = Phase::Closing;
        since = app.now();
    }
};

// The scaled period of the exit spec plus 20 ms.
tovik_ui::Duration span_of(const MotionSpec& exit);

// Started when a popup of `view` begins to close: after the span, inside an
// update of the view, a popup still closing for at least the span becomes Gone;
// the view is redrawn either way. `find` gives the popup in the view's state,
// or nullptr when the view dropped it. A released view ends the task.
template <class V, class Find>
void reap(tovik_ui::App& app, tovik_ui::WeakEntity<V> view, Find find) {
    app.spawn([view, find](tovik_ui::App& app) {
        auto strong = view.upgrade();
        if (!strong) return;
        // Only the exit spec is read here; `find` is handed the writable state
        // it is written for.
        const Popup* p = find(strong->cell()->value);
        if (!p) return;
        const tovik_ui::Duration span = span_of(p->exit);
        strong.reset();
        app.after(span, [view, find, span](tovik_ui::App& app) {
            auto v = view.upgrade();
            if (!v) return;
            app.update(*v, [&](V& state, tovik_ui::App& app) {
                Popup* popup = find(state);
                if (popup && popup->phase == Popup::Phase::Closing &&
                    app.now() - popup->since >= span)
                    popup->phase = Popup::Phase::Gone;
            });
        });
    });
}

}  // namespace tovik_gui_next::popup
