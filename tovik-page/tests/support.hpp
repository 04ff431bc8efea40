#pragma once

// A window on a fake clock showing whatever the test builds, and a paged view
// that records its redraws.

#include <tovik_page/page.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/clock.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/text.hpp>
#include <tovik_ui/window.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace page_test {

struct Scene final : tovik_ui::View {
    std::function<tovik_ui::Element(tovik_ui::Window&, tovik_ui::App&)> build;
    tovik_ui::Element render(tovik_ui::Window& w, tovik_ui::App& a) override {
        return build ? build(w, a) : tovik_ui::div();
    }
};

struct FakePaged final : tovik_page::strip::Paged {
    std::optional<tovik_page::strip::PagePosition> position;
    float factor = 1;
    std::optional<float> scale;
    std::vector<std::size_t> redraws;

    std::optional<tovik_page::strip::PagePosition> page_position() const override {
        return position;
    }
    float zoom() const override { return factor; }
    void set_zoom(float f) override { factor = f; }
    std::optional<float> rendered_scale() const override { return scale; }
    void redraw(std::size_t page, tovik_ui::App&) override {
        redraws.push_back(page);
        if (position) position->page = std::min(page, position->pages - 1);
        scale = tovik_page::zoom::Zoom::raster(factor);
    }
    void find(tovik_ui::Window&, tovik_ui::App&) override {}
    void set_renderer(tovik_page::Renderer, tovik_ui::App&) override {}
    void release(tovik_ui::App&) override {}
};

struct Fixture : ::testing::Test {
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    tovik_ui::App app{clock, std::make_shared<tovik_ui::Platform>(),
                      std::make_shared<tovik_ui::FakeTextSystem>()};
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    tovik_ui::Window* window = nullptr;

    Fixture() {
        window = &app.open_window({900, 700},
                                  [this](tovik_ui::Window&, tovik_ui::App&) { return scene; });
    }
    const tovik_ui::Element& frame() {
        window->draw();
        return window->tree();
    }
    bool clickable(std::string_view id) {
        const auto* e = frame().find(id);
        return e && e->handlers && e->handlers->click;
    }
    void key(const char* stroke, std::string text = {}) {
        window->key_down({*tovik_ui::Keystroke::parse(stroke), std::move(text)});
        app.run_until_idle();
    }
    void type(std::string_view text) {
        for (char c : text) key(c == ' ' ? "space" : "a", std::string(1, c));
    }
    void click(std::string_view id) {
        const auto* e = frame().find(id);
        if (!e) return;
        const tovik_ui::Point p{e->bounds.origin.x + e->bounds.size.width / 2,
                                e->bounds.origin.y + e->bounds.size.height / 2};
        window->mouse_down(p);
        window->mouse_up(p);
        app.run_until_idle();
    }
};

}  // namespace page_test
