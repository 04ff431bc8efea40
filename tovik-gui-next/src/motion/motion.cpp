#include <tovik_gui_next/motion.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>

namespace tovik_gui_next::motion {

Hsla mix(Hsla a, Hsla b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    if (t <= 0) return a;
    if (t >= 1) return b;
    const auto ra = a.to_rgba(), rb = b.to_rgba();
    const float alpha = a.a + (b.a - a.a) * t;
    if (alpha <= std::numeric_limits<float>::epsilon()) return a.with_alpha(0);
    auto ch = [&](float ca, float cb) { return ((cb * b.a - ca * a.a) * t + ca * a.a) / alpha; };
    Hsla out = Hsla::from_rgba({ch(ra.r, rb.r), ch(ra.g, rb.g), ch(ra.b, rb.b), 1});
    out.a = alpha;
    return out;
}

Hsla spin(Hsla a, Hsla b, float t) {
    float d = b.h - a.h;
    if (d > 0.5f) d -= 1;
    if (d < -0.5f) d += 1;
    t = std::clamp(t, 0.f, 1.f);
    float h = a.h + d * t;
    h = h - std::floor(h);
    return {h, a.s + (b.s - a.s) * t, a.l + (b.l - a.l) * t, a.a + (b.a - a.a) * t};
}

float speed_from(std::optional<std::string_view> value) {
    float f = 1;
    if (value) {
        std::string_view s = *value;
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        float parsed = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
        if (!s.empty() && ec == std::errc() && end == s.data() + s.size() && !std::isnan(parsed))
            f = parsed;
        else if (ec == std::errc::result_out_of_range && end == s.data() + s.size())
            f = (s.front() == '-') ? 0.f : std::numeric_limits<float>::infinity();
    }
    return std::clamp(f, 0.05f, 50.f);
}

namespace detail {
float speed_override = 0;
}

float speed_scale() {
    static const float factor = [] {
        const char* v = std::getenv("TOVIK_MOTION_SCALE");
        return speed_from(v ? std::optional<std::string_view>(v) : std::nullopt);
    }();
    return detail::speed_override > 0 ? detail::speed_override : factor;
}

bool reduced(tovik_ui::App& app) {
    const auto* r = app.try_global<ReducedMotion>();
    return r && r->on;
}

}  // namespace tovik_gui_next::motion
