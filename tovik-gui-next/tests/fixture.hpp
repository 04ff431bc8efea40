#pragma once

// A headless window on a fake clock for rendering parts and reading their trees.

#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/scroll.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_gui_next/tokens/current.hpp>

#include "motion_internal.hpp"

#include <tovik_ui/window.hpp>

#include <functional>
#include <memory>

namespace ui_test {

using namespace tovik_ui;
using tovik_gui_next::tokens::Tokens;

struct Scene final : View {
    std::function<Element(Window&, App&)> build;
    Element render(Window& w, App& a) override { return build ? build(w, a) : div(); }
};

struct Ui {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    App app{clock};
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    Window& window;

    explicit Ui(bool light = false, Size size = {800, 600})
        : window(app.open_window(size, [this](Window&, App&) { return scene; })) {
        tovik_gui_next::hover::store() = {};
        tovik_gui_next::scroll::lists() = {};
        tovik_gui_next::motion::detail::speed_override = 1;
        tovik_gui_next::tokens::current::set_mode(app, light);
    }
    ~Ui() { tovik_gui_next::motion::detail::speed_override = 0; }

    Tokens tokens() { return Tokens::current(app); }

    template <class Part>
    Element render(Part part) {
        return std::move(part).render(window, app);
    }
    // Shows a tree in the window, lays it out and paints it.
    void show(std::function<Element(Window&, App&)> build) {
        scene->build = std::move(build);
        window.draw();
    }
    void redraw() { window.draw(); }
    const Element& find(std::string_view id) {
        const Element* e = window.tree().find(id);
        if (!e) throw std::runtime_error("no element " + std::string(id));
        return *e;
    }
    Point centre(std::string_view id) {
        const Rect r = find(id).bounds;
        return {r.left() + r.size.width / 2, r.top() + r.size.height / 2};
    }
    void hover(std::string_view id, bool on) { tovik_gui_next::hover::report(id, on, window, app); }
    void wait(std::chrono::milliseconds d) { app.advance(d); }
};

inline bool near(Hsla a, Hsla b, float eps = 1e-4f) {
    return std::abs(a.h - b.h) <= eps && std::abs(a.s - b.s) <= eps && std::abs(a.l - b.l) <= eps &&
           std::abs(a.a - b.a) <= eps;
}

}  // namespace ui_test
