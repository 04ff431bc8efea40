#include <tovik_app/brand.hpp>

#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/tokens/contrast.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovik_app {

namespace brand {

tovik_ui::Hsla sweep_ink(const tovik_gui_next::tokens::Tokens& t, tovik_ui::Hsla base,
                         std::optional<float> progress, float position) {
    if (!progress) return base;
    const float hue = position - std::floor(position);
    const float target = t.light ? 0.14f : 0.21f;
    auto luminance = [hue](float l) {
        return tovik_gui_next::tokens::contrast::luminance(tovik_ui::Hsla{hue, 0.9f, l, 1.0f});
    };
    // Bisection on the lightness for the target luminance.
    float lo = 0, hi = 0.5f, l = 0.25f;
    if (target > luminance(0.5f)) {
        lo = 0.5f;
        hi = 1.0f;
        l = 0.75f;
    }
    for (int i = 0; i < 15; ++i) {
        if (luminance(l) < target)
            lo = l;
        else
            hi = l;
        l = 0.5f * (lo + hi);
    }
    const tovik_ui::Hsla ink{hue, 0.9f, l, 1.0f};
    const float d = std::fabs(2.0f * (position - (2.0f * *progress - 0.5f)));
    const float weight = d < 1 ? 0.5f + 0.5f * std::cos(std::numbers::pi_v<float> * d) : 0.0f;
    return tovik_gui_next::motion::mix(base, ink, weight);
}

tovik_ui::Hsla sdk_ink(const tovik_gui_next::tokens::Tokens& t, float place, float phase) {
    constexpr float PI = std::numbers::pi_v<float>;
    const float bump = 0.5f - 0.5f * std::cos(2 * PI * (2 * place - phase));
    tovik_ui::Hsla c = tovik_gui_next::motion::spin(commands::pink(t), t.accent, bump);
    const float shift = 0.22f * std::sin(PI * bump);
    c.l = t.light ? std::max(0.0f, c.l - shift) : std::min(1.0f, c.l + shift);
    return c;
}

float sdk_phase_at(tovik_ui::Instant now, tovik_ui::Instant started) {
    const float turns = tovik_ui::seconds(now - started) / tovik_gui_next::motion::speed_scale();
    return turns - std::floor(turns);
}

}  // namespace brand

namespace commands {
tovik_ui::Hsla pink(const tovik_gui_next::tokens::Tokens& t) {
    return tovik_gui_next::tokens::contrast::hsl(t.light ? 0xC2005F : 0xFF4FB0);
}
}  // namespace commands

}  // namespace tovik_app
