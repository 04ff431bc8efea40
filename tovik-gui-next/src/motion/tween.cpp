#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/motion/tween.hpp>
#include <tovik_gui_next/scroll.hpp>

#include <cmath>
#include <limits>

namespace tovik_gui_next::motion::tween {

Tweened Tweened::make(MotionSpec spec, float value, tovik_ui::App& app) {
    return Tweened{spec, app.now(), value, value};
}

void Tweened::set(float target, tovik_ui::App& app) {
    if (std::abs(target - to) < std::numeric_limits<float>::epsilon()) return;
    from = read(app).value;
    to = target;
    start = app.now();
}

void Tweened::jump(float value, tovik_ui::App& app) {
    from = to = value;
    start = app.now();
}

Tweened::Reading Tweened::read(tovik_ui::App& app) const {
    const auto period = spec.period();
    if (period.count() <= 0) return {to, false};
    const double u =
        static_cast<double>((app.now() - start).count()) / static_cast<double>(period.count());
    if (u >= 1) return {to, false};
    return {from + (to - from) * spec.eased(static_cast<float>(u)), true};
}

Frames Frames::begin_window(tovik_ui::App&) {
    hover::begin_frame();
    ++scroll::lists().frame;
    return Frames{};
}

float Frames::read(const Tweened& t, tovik_ui::App& app) {
    const auto r = t.read(app);
    if (r.moving) moving_ = true;
    return r.value;
}

void Frames::pump(tovik_ui::Window& window, tovik_ui::App& app) const {
    if (moving_ || hover::any_changing(app)) window.request_frame();
}

}  // namespace tovik_gui_next::motion::tween
