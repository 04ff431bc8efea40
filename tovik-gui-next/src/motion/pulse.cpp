#include <tovik_gui_next/motion/curve.hpp>
#include <tovik_gui_next/motion/pulse.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tovik_gui_next::motion::pulse {

namespace {

constexpr tovik_ui::Duration KEEP_ALIVE = std::chrono::milliseconds(300);
constexpr tovik_ui::Duration TICK = std::chrono::milliseconds(33);

void tick(tovik_ui::App& app) {
    app.after(TICK, [](tovik_ui::App& app) {
        auto& clock = app.global_or_default<PulseClock>();
        const auto now = app.now();
        std::erase_if(clock.deadlines, [now](const auto& kv) { return kv.second <= now; });
        if (clock.deadlines.empty()) {
            clock.running = false;
            return;
        }
        std::vector<tovik_ui::EntityId> ids;
        for (const auto& [id, _] : clock.deadlines) ids.push_back(id);
        for (auto id : ids) app.notify(id);
        tick(app);
    });
}

}  // namespace

float pulse(const spec::MotionSpec& s, tovik_ui::EntityId entity, tovik_ui::App& app) {
    if (!app.has_global<PulseClock>()) app.set_global(PulseClock{app.now(), {}, false});
    auto& clock = app.global_or_default<PulseClock>();
    clock.deadlines[entity] = app.now() + KEEP_ALIVE;
    if (!clock.running) {
        clock.running = true;
        tick(app);
    }
    const double period = std::max(static_cast<double>(s.period().count()) / 1e9, 0.001);
    const double phase = static_cast<double>((app.now() - clock.start).count()) / 1e9 / period;
    const float f = static_cast<float>(phase - std::floor(phase));
    const float triangle = f < 0.5f ? 2 * f : 2 - 2 * f;
    return s.curve.eval(triangle);
}

}  // namespace tovik_gui_next::motion::pulse
