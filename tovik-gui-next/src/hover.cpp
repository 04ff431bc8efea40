#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/motion/spec.hpp>

#include <cmath>

namespace tovik_gui_next::hover {

Store& store() {
    thread_local Store s;
    return s;
}

namespace {

Fade& set_toward(std::string_view id, bool on, tovik_ui::App& app) {
    Store& s = store();
    const float target = on ? 1.f : 0.f;
    auto it = s.fades.find(std::string(id));
    if (it == s.fades.end()) {
        it = s.fades.emplace(std::string(id), Fade{app.now(), 1 - target, target, s.frame}).first;
        return it->second;
    }
    Fade& f = it->second;
    if (f.to != target) {
        f.from = progress(f, app);
        f.to = target;
        f.start = app.now();
    }
    f.seen = s.frame;
    return f;
}

}  // namespace

void report(std::string_view id, bool hovered, tovik_ui::Window& window, tovik_ui::App& app) {
    set_toward(id, hovered, app);
    window.request_frame();
}

float toward(std::string_view id, bool on, tovik_ui::App& app) {
    return progress(set_toward(id, on, app), app);
}

float value(std::string_view id, tovik_ui::App& app) {
    Store& s = store();
    auto it = s.fades.find(std::string(id));
    if (it == s.fades.end()) return 0;
    it->second.seen = s.frame;
    return progress(it->second, app);
}

float progress(const Fade& f, tovik_ui::App& app) {
    const double d = 0.15 * static_cast<double>(motion::speed_scale());
    if (d <= 0) return f.to;
    const double u = static_cast<double>((app.now() - f.start).count()) / 1e9 / d;
    if (u >= 1) return f.to;
    return f.from + (f.to - f.from) * motion::spec::HOVER.curve.eval(static_cast<float>(u));
}

void begin_frame() {
    Store& s = store();
    ++s.frame;
    if (s.frame % 60 == 0)
        std::erase_if(s.fades, [&](const auto& kv) { return kv.second.seen + 240 <= s.frame; });
}

bool any_changing(tovik_ui::App& app) {
    for (const auto& [_, f] : store().fades)
        if (std::abs(progress(f, app) - f.to) > 0.001f) return true;
    return false;
}

std::function<void(bool, tovik_ui::Window&, tovik_ui::App&)> handler(std::string id) {
    return [id = std::move(id)](bool hovered, tovik_ui::Window& w, tovik_ui::App& app) {
        report(id, hovered, w, app);
    };
}

}  // namespace tovik_gui_next::hover
