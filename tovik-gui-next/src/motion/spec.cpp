#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/motion/spec.hpp>

#include <algorithm>
#include <cmath>

namespace tovik_gui_next::motion::spec {

tovik_ui::Duration MotionSpec::period() const {
    const float secs = static_cast<float>(duration + delay) / 1000.f * speed_scale();
    return tovik_ui::Duration(
        static_cast<std::int64_t>(std::llround(static_cast<double>(secs) * 1e9)));
}

float MotionSpec::eased(float u) const {
    if (duration == 0 || duration + delay == 0) return 1;
    u = std::clamp(u, 0.f, 1.f);
    const float total = static_cast<float>(duration + delay);
    const float local = std::clamp(
        (u * total - static_cast<float>(delay)) / static_cast<float>(duration), 0.f, 1.f);
    return curve.eval(local);
}

tovik_ui::Animation MotionSpec::animation() const {
    const MotionSpec s = *this;
    return {period(), [s](float u) { return s.eased(u); }};
}

}  // namespace tovik_gui_next::motion::spec
