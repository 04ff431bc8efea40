#include <tovik_gui_next/motion.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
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

namespace {

std::string lowered_trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<bool> yes_or_no(std::string_view value) {
    const std::string v = lowered_trimmed(value);
    if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
    if (v == "0" || v == "false" || v == "no" || v == "off") return false;
    return std::nullopt;
}

std::optional<std::string> read_small(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(64 * 1024, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace

bool reduced_from(std::optional<std::string_view> variable,
                  std::optional<std::string_view> gtk_settings) {
    if (variable)
        if (const auto v = yes_or_no(*variable)) return *v;
    if (!gtk_settings) return false;
    // The last `gtk-enable-animations` line of the file counts; animations
    // off means motion reduced.
    std::optional<bool> animations;
    std::string_view rest = *gtk_settings;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (lowered_trimmed(line.substr(0, eq)) != "gtk-enable-animations") continue;
        if (const auto v = yes_or_no(line.substr(eq + 1))) animations = *v;
    }
    return animations && !*animations;
}

bool reduced_at_start() {
    const char* v = std::getenv("TOVIK_REDUCED_MOTION");
    std::optional<std::string_view> variable;
    if (v) variable = v;
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::string(home) + "/.config";
    std::optional<std::string> settings;
    if (!config.empty())
        for (const char* folder : {"/gtk-4.0/settings.ini", "/gtk-3.0/settings.ini"})
            if ((settings = read_small(config + folder))) break;
    return reduced_from(variable, settings ? std::optional<std::string_view>(*settings)
                                           : std::nullopt);
}

}  // namespace tovik_gui_next::motion
