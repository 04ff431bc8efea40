#pragma once

// A question over the window: a card on a scrim that has the keyboard for as
// long as it is shown. The focus starts on its default answer; Tab and
// Shift-Tab go round its answers, Enter gives the focused answer (the default
// one when the focus stands on none), Escape cancels, and no key, binding or
// typed text reaches what lies behind it. Once it is gone the focus goes back
// where it stood. Every question of the window is made here, so that each
// one owns the keys in the same way.

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/part.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovik_gui_next::parts::question {

// What an answer does, on a click or by its key.
using Act = std::function<void(Window&, App&)>;

struct Answer {
    std::string id;  // the button's element id and focus name
    std::string label;
    button::Variant variant = button::Variant::Secondary;
    std::optional<icon::Icon> icon = std::nullopt;
    Act act = {};
};

struct Question {
    std::string id;       // the scrim, which holds the keys
    std::string card_id;  // the card on it
    std::string title;
    std::optional<std::string> body_;
    std::vector<Element> notes_;
    std::vector<Answer> answers_;
    std::size_t default_ = 0;
    Act cancel_;
    bool click_beside_cancels_ = false;
    std::function<Element(Element)> entering_;

    static Question make(std::string_view id, std::string_view card_id, std::string_view title) {
        Question q;
        q.id = std::string(id);
        q.card_id = std::string(card_id);
        q.title = std::string(title);
        return q;
    }
    Question&& body(std::string_view s) && {
        body_ = std::string(s);
        return std::move(*this);
    }
    // A further line under the body (a hint, a list).
    Question&& note(Element e) && {
        notes_.push_back(std::move(e));
        return std::move(*this);
    }
    // The answers in the order shown, left to right.
    Question&& answer(Answer a) && {
        answers_.push_back(std::move(a));
        return std::move(*this);
    }
    // The answer the focus starts on, by its position.
    Question&& by_default(std::size_t index) && {
        default_ = index;
        return std::move(*this);
    }
    // What Escape does: the answer that changes nothing.
    Question&& on_cancel(Act act) && {
        cancel_ = std::move(act);
        return std::move(*this);
    }
    // A click on the scrim beside the card cancels too.
    Question&& click_beside_cancels(bool v = true) && {
        click_beside_cancels_ = v;
        return std::move(*this);
    }

    // How the card comes in: an animation around it.
    Question&& entering(std::function<Element(Element card)> wrap) && {
        entering_ = std::move(wrap);
        return std::move(*this);
    }

    Element render(Window& window, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace tovik_gui_next::parts::question
