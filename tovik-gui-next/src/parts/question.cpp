#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/parts/question.hpp>
#include <tovik_gui_next/tokens.hpp>

namespace tovik_gui_next::parts::question {

using namespace tovik_ui;

namespace {

bool plain(const Keystroke& k) { return !k.control && !k.alt && !k.meta && !k.shift; }

}  // namespace

Element Question::render(Window& window, App& app) && {
    const auto t = tokens::Tokens::current(app);
    Element card = dialog::dialog(t).with_id(card_id).block_mouse();
    card.child(dialog::dialog_title(t, title));
    if (body_) card.child(dialog::dialog_body(t, *body_));
    for (auto& n : notes_) card.child(std::move(n));
    Element actions = dialog::dialog_actions();
    for (std::size_t i = 0; i < answers_.size(); ++i) {
        Answer& a = answers_[i];
        auto b = button::Button::make(a.id, a.label)
                     .variant(a.variant)
                     .keys()
                     .first_focus(i == default_)
                     .on_click([act = a.act](const ClickEvent&, Window& w, App& app) {
                         if (act) act(w, app);
                     });
        if (a.icon) b.icon_ = a.icon;
        actions.child(std::move(b).into_element());
    }
    card.child(std::move(actions));

    // The focused answer takes Enter itself; the scrim hears what no answer
    // took.
    Act by_enter = default_ < answers_.size() ? answers_[default_].act : Act{};
    Element scrim =
        div()
            .with_id(id)
            .w(px(window.size().width))
            .h(px(window.size().height))
            .flex_col()
            .centred()
            .bg(dialog::scrim_colour(t))
            .block_mouse()
            .hold_keys()
            .on_key_down([cancel = cancel_, by_enter](const KeyEvent& ev, Window& w, App& app) {
                const Keystroke& k = ev.keystroke;
                if (!plain(k)) return false;
                const Act& act = k.key == "escape" ? cancel : k.key == "enter" ? by_enter : Act{};
                if (!act) return false;
                act(w, app);
                return true;
            });
    if (click_beside_cancels_ && cancel_)
        scrim.on_click(
            [cancel = cancel_](const ClickEvent&, Window& w, App& app) { cancel(w, app); });
    scrim.child(entering_ ? entering_(std::move(card)) : std::move(card));
    return dialog::over_window(std::move(scrim));
}

}  // namespace tovik_gui_next::parts::question
