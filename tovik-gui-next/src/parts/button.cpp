#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/rail.hpp>
#include <tovik_gui_next/tokens/contrast.hpp>

namespace tovik_gui_next::parts::button {

using namespace tovik_ui;
using motion::mix;

Hsla magic_violet(const Tokens& t) { return tokens::contrast::hsl(t.light ? 0x6D28D9 : 0xA78BFA); }

State State::make(const Tokens& t, Variant variant, bool selected, bool disabled,
                  std::string_view id, App& app) {
    if (disabled) {
        const Hsla w = t.wash(0.04f);
        return {w, t.text[3], transparent(), w, true};
    }
    const Hsla v = magic_violet(t);
    Hsla fill, rest_text, hover_text;
    if (selected) {
        fill = t.selected_accent();
        rest_text = hover_text = t.accent;
    } else {
        switch (variant) {
            case Variant::Primary:
                fill = t.accent;
                rest_text = hover_text = t.on(t.accent);
                break;
            case Variant::Secondary:
                fill = t.ink(0.06f);
                rest_text = hover_text = t.text[0];
                break;
            case Variant::Quiet:
                fill = transparent();
                rest_text = t.text[1];
                hover_text = t.text[0];
                break;
            case Variant::Danger:
                fill = t.danger;
                rest_text = hover_text = t.on(t.danger);
                break;
            case Variant::Magic:
                fill = v.with_alpha(t.light ? 0.14f : 0.15f);
                rest_text = hover_text = v;
                break;
        }
    }
    const float h = hover::value(id, app);
    const Hsla border =
        variant == Variant::Magic ? mix(v.with_alpha(v.a * 0.7f), v, h) : transparent();
    return {mix(fill, t.hovered(fill), h), mix(rest_text, hover_text, h), border, t.pressed(fill),
            false};
}

Element interact(Element e, const State& state, const std::string& id, TooltipBuilder tooltip,
                 ClickHandler on_click) {
    if (tooltip) e.tooltip(std::move(tooltip));
    if (state.disabled) return std::move(e).cursor(Cursor::Arrow);
    e.cursor(Cursor::PointingHand).pressed_bg(state.pressed).on_hover(hover::handler(id));
    if (on_click) e.on_click(std::move(on_click));
    return e;
}

std::string ring_id(std::string_view id) { return std::string(id) + "-focus-ring"; }

void take_keys(Element& box, const std::string& id, float radius, const ClickHandler& on_click,
               const Tokens& t, Window& window) {
    const FocusHandle focus = FocusHandle::named(id);
    box.tab_stop_at(focus).keep_focus_on_press();
    if (on_click)
        box.on_key_down([on_click](const KeyEvent& ev, Window& w, App& app) {
            const Keystroke& k = ev.keystroke;
            if (k.control || k.alt || k.meta || k.shift) return false;
            if (k.key != "enter" && k.key != "space") return false;
            on_click(ClickEvent{{}, 1, true}, w, app);
            return true;
        });
    if (!window.is_focused(focus)) return;
    constexpr float WIDTH = 2, GAP = 1;
    const float out = WIDTH + GAP;
    box.relative().child(div()
                             .with_id(ring_id(id))
                             .absolute()
                             .top(px(-out))
                             .left(px(-out))
                             .right(px(-out))
                             .bottom(px(-out))
                             .rounded(radius + out)
                             .border(Edges::all(WIDTH), t.accent));
}

namespace {
Element base_box(const std::string& id, const State& s) {
    return div()
        .with_id(id)
        .flex_row()
        .fixed()
        .centred()
        .gap(8)
        .h(px(28))
        .padding({0, 12, 0, 12})
        .rounded(6)
        .border(Edges::all(1), s.border)
        .text_size(13)
        .bg(s.fill);
}
}  // namespace

Element Button::render(Window& window, App& app) && {
    const Tokens t = Tokens::current(app);
    const State s = State::make(t, variant_, selected_, disabled_, id, app);
    Element box = base_box(id, s).text_colour(s.foreground);
    if (full_width_) box.w(percent(100));
    if (small_) box.h(px(22)).padding({0, 8, 0, 8});
    if (wraps_) {
        const float least = box.style.height.value;
        box.style.height = tovik_ui::Length{};
        box.min_h(px(least)).shrink(1).padding(
            Edges{4, box.style.padding.right, 4, box.style.padding.left});
    }
    if (icon_) box.child(icon::at(*icon_, s.foreground, 12));
    box.child(label);
    if (keys_ && !s.disabled) {
        take_keys(box, id, 6, on_click_, t, window);
        box.focus_first = first_focus_;
    }
    return interact(std::move(box), s, id, std::move(tooltip_), std::move(on_click_));
}

Element IconButton::render(Window& window, App& app) && {
    const Tokens t = Tokens::current(app);
    const State s = State::make(t, variant, selected, disabled, id, app);
    const float side = small ? 22 : 28;
    Element box = base_box(id, s).padding({0, 0, 0, 0}).w(px(side)).h(px(side));
    box.child(icon::at(icon, s.foreground, small ? 12 : 14));
    if (keys_ && !s.disabled) take_keys(box, id, 6, on_click_, t, window);
    return interact(std::move(box), s, id, std::move(tooltip_), std::move(on_click_));
}

}  // namespace tovik_gui_next::parts::button

namespace tovik_gui_next::parts::rail {

using namespace tovik_ui;
using motion::mix;

Element RailButton::render(Window&, App& app) && {
    const auto t = tokens::Tokens::current(app);
    const Hsla fill = selected ? t.selected_fill() : transparent();
    const float h = disabled ? 0 : hover::value(id, app);
    const Hsla icon_colour = disabled ? t.text[3]
                             : tint   ? *tint
                                      : mix(selected ? t.text[0] : t.text[2], t.text[0], h);
    Element box = div()
                      .with_id(id)
                      .relative()
                      .flex_row()
                      .fixed()
                      .centred()
                      .w(px(40))
                      .h(px(40))
                      .rounded(10)
                      .bg(mix(fill, t.hovered(fill), h));
    if (!disabled)
        box.cursor(Cursor::PointingHand).pressed_bg(t.pressed(fill)).on_hover(hover::handler(id));
    box.child(icon::svg(icon, icon_colour));
    if (selected)
        box.child(
            div().absolute().left(px(-6)).w(px(2)).h(px(18)).rounded({0, 2, 2, 0}).bg(t.accent));
    if (dot)
        box.child(
            div().absolute().top(px(4)).right(px(4)).w(px(6)).h(px(6)).rounded(9999).bg(*dot));
    if (tooltip_) box.tooltip(std::move(tooltip_));
    if (!disabled && on_click_) box.on_click(std::move(on_click_));
    return box;
}

}  // namespace tovik_gui_next::parts::rail
