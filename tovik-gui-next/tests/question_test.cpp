// The question builder in a window: the focus on the default answer as the
// question appears, Tab and Shift-Tab round its answers, Enter for the
// focused answer, Escape for Cancel, nothing behind it reached by any key,
// and the focus back where it stood once it is gone.

#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/question.hpp>

#include "fixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace ui_test;
namespace question = tovik_gui_next::parts::question;
using tovik_gui_next::parts::button::ring_id;

struct Shape {
    const char* name;
    std::vector<std::string> answers;
    std::size_t by_default;
};

TEST(Question, OwnsTheKeysFromItsDefaultAnswerAndGivesThemBack) {
    const Shape shapes[] = {
        {"two answers, the first by default", {"q-discard", "q-cancel"}, 0},
        {"three answers, the last by default", {"q-overwrite", "q-reload", "q-cancel"}, 2},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Ui ui;
        const auto behind = FocusHandle::named("behind");
        bool asked = false;
        std::vector<std::string> heard_behind, answered;
        ui.show([&](Window& w, App& app) {
            Element root = div()
                               .size(percent(100))
                               .child(div()
                                          .with_id("behind")
                                          .w(px(100))
                                          .h(px(30))
                                          .tab_stop_at(behind)
                                          .on_key_down([&](const KeyEvent& ev, Window&, App&) {
                                              heard_behind.push_back(ev.keystroke.key);
                                              return true;
                                          }));
            if (!asked) return root;
            auto q = question::Question::make("q-scrim", "q-card", "Title").body("Body");
            for (const std::string& id : shape.answers)
                std::move(q).answer({.id = id, .label = id, .act = [&, id](Window&, App&) {
                                         answered.push_back(id);
                                         asked = false;
                                     }});
            std::move(q).by_default(shape.by_default).on_cancel([&](Window&, App&) {
                answered.push_back("cancelled");
                asked = false;
            });
            root.child(std::move(q).render(w, app));
            return root;
        });
        ui.window.focus(behind);
        ui.redraw();
        const auto ring_on = [&](const std::string& id) {
            return ui.window.tree().find(ring_id(id)) != nullptr;
        };
        const auto press = [&](std::string_view k, std::string text = {}) {
            const bool used = ui.window.key_down({*Keystroke::parse(k), std::move(text)});
            ui.app.run_until_idle();
            ui.redraw();
            ui.redraw();  // the ring follows the focus in the next frame
            return used;
        };
        const std::size_t n = shape.answers.size();
        const auto at = [&](std::size_t i) { return shape.answers[i % n]; };
        for (const char* answer : {"escape", "enter", "tab-enter"}) {
            SCOPED_TRACE(answer);
            asked = true;
            ui.redraw();
            ui.redraw();
            EXPECT_TRUE(ring_on(at(shape.by_default)));
            // Round the answers both ways.
            for (std::size_t step = 1; step <= n; ++step) {
                EXPECT_TRUE(press("tab"));
                EXPECT_TRUE(ring_on(at(shape.by_default + step)));
            }
            EXPECT_TRUE(press("shift-tab"));
            EXPECT_TRUE(ring_on(at(shape.by_default + n - 1)));
            EXPECT_TRUE(press("tab"));
            EXPECT_TRUE(ring_on(at(shape.by_default)));
            // Typed text and other keys reach nothing behind.
            EXPECT_TRUE(press("x", "x"));
            EXPECT_TRUE(press("backspace"));
            EXPECT_TRUE(heard_behind.empty());
            ASSERT_TRUE(answered.empty());
            std::string expected = at(shape.by_default);
            if (std::string_view(answer) == "escape") {
                press("escape");
                expected = "cancelled";
            } else if (std::string_view(answer) == "enter") {
                press("enter");
            } else {
                press("tab");
                press("enter");
                expected = at(shape.by_default + 1);
            }
            EXPECT_EQ(answered, std::vector<std::string>{expected});
            EXPECT_FALSE(ui.window.tree().find("q-scrim"));
            EXPECT_TRUE(ui.window.is_focused(behind));
            EXPECT_TRUE(heard_behind.empty());
            answered.clear();
        }
    }
}

// A question that cancels on a click beside its card does so; a click on
// the card itself answers nothing.
TEST(Question, AClickBesideTheCardCancelsWhenAsked) {
    Ui ui;
    bool asked = true;
    int cancelled = 0;
    ui.show([&](Window& w, App& app) {
        Element root = div().size(percent(100));
        if (asked)
            root.child(question::Question::make("q-scrim", "q-card", "Title")
                           .answer({.id = "q-close", .label = "Close"})
                           .on_cancel([&](Window&, App&) {
                               ++cancelled;
                               asked = false;
                           })
                           .click_beside_cancels()
                           .render(w, app));
        return root;
    });
    ui.window.click(ui.centre("q-card"));
    ui.redraw();
    EXPECT_EQ(cancelled, 0);
    ui.window.click({4, 4});
    ui.redraw();
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(ui.window.tree().find("q-scrim"));
}

}  // namespace
