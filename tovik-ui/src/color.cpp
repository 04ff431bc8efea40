#include <tovik_ui/color.hpp>

#include <algorithm>
#include <cmath>

namespace tovik_ui {

namespace {

float hue_channel(float p, float q, float t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.f / 6) return p + (q - p) * 6 * t;
    if (t < 0.5f) return q;
    if (t < 2.f / 3) return p + (q - p) * (2.f / 3 - t) * 6;
    return p;
}

}  // namespace

Rgba Hsla::to_rgba() const {
    if (s == 0) return {l, l, l, a};
    const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
    const float p = 2 * l - q;
    return {hue_channel(p, q, h + 1.f / 3), hue_channel(p, q, h), hue_channel(p, q, h - 1.f / 3),
            a};
}

Hsla Hsla::from_rgba(Rgba c) {
    const float mx = std::max({c.r, c.g, c.b});
    const float mn = std::min({c.r, c.g, c.b});
    const float d = mx - mn;
    const float l = (mx + mn) / 2;
    float s = 0;
    if (l != 0 && l != 1) s = l < 0.5f ? d / (2 * l) : d / (2 - 2 * l);
    float h = 0;
    if (d != 0) {
        if (mx == c.r) {
            float x = std::fmod((c.g - c.b) / d, 6.f);
            if (x < 0) x += 6;
            h = x / 6;
        } else if (mx == c.g) {
            h = ((c.b - c.r) / d + 2) / 6;
        } else {
            h = ((c.r - c.g) / d + 4) / 6;
        }
    }
    return {h, s, l, c.a};
}

Hsla Hsla::from_hex(std::uint32_t rgb) {
    return from_rgba({static_cast<float>((rgb >> 16) & 0xFF) / 255.f,
                      static_cast<float>((rgb >> 8) & 0xFF) / 255.f,
                      static_cast<float>(rgb & 0xFF) / 255.f, 1.f});
}

std::optional<Hsla> Hsla::parse_hex(std::string_view text) {
    if (text.empty() || text[0] != '#') return std::nullopt;
    text.remove_prefix(1);
    const std::size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const bool short_form = n <= 4;
    float channels[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < (short_form ? n : n / 2); ++i) {
        int v;
        if (short_form) {
            const int d = digit(text[i]);
            if (d < 0) return std::nullopt;
            v = d * 17;
        } else {
            const int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            v = hi * 16 + lo;
        }
        channels[i] = static_cast<float>(v) / 255.f;
    }
    return from_rgba({channels[0], channels[1], channels[2], channels[3]});
}

Rgba8 to_rgba8(Hsla c) {
    const Rgba v = c.to_rgba();
    auto byte = [](float x) {
        const float r = std::round(std::clamp(x, 0.f, 1.f) * 255.f);
        return static_cast<std::uint8_t>(std::min(r, 255.f));
    };
    return {byte(v.r), byte(v.g), byte(v.b), byte(v.a)};
}

}  // namespace tovik_ui
