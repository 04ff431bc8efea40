#pragma once

// A number that eases toward its target, kept in a view's state and read during
// render, and the per-window bookkeeping that keeps frames coming while
// anything moves.

#include <tovik_gui_next/motion/spec.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/window.hpp>

namespace tovik_gui_next::motion::tween {

using spec::MotionSpec;

struct Tweened {
    MotionSpec spec;
    tovik_ui::Instant start{};
    float from = 0;
    float to = 0;

    struct Reading {
        float value;
        bool moving;
    };

    static Tweened make(MotionSpec spec, float value, tovik_ui::App& app);
    // Retargets from the current value; nothing when already heading there.
    void set(float target, tovik_ui::App& app);
    void jump(float value, tovik_ui::App& app);
    Reading read(tovik_ui::App& app) const;
};

class Frames {
  public:
    // Starts a window's render: advances the hover-fade and scroll-list frame
    // counters and prunes old fades every 60th frame.
    static Frames begin_window(tovik_ui::App& app);
    float read(const Tweened& t, tovik_ui::App& app);
    // Something drawn in this render moves by the clock alone (a colour sweep):
    // the window draws again.
    void mark_moving() { moving_ = true; }
    // Ends the render: asks for another frame while a tween or a fade moves.
    void pump(tovik_ui::Window& window, tovik_ui::App& app) const;
    bool moving() const { return moving_; }

  private:
    bool moving_ = false;
};

}  // namespace tovik_gui_next::motion::tween
