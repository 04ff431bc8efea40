#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/parts/split.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <algorithm>

namespace tovik_gui_next::parts {

using namespace tovik_ui;
using motion::mix;
using tokens::Tokens;

namespace split {

namespace {
// How far an arrow key moves a gap.
constexpr float KEY_STEP = 16;
}  // namespace

Element Split::render(Window& window, App& app) && {
    const Tokens t = Tokens::current(app);
    std::shared_ptr<ResizeHandler> handler;
    if (on_resize_) handler = std::make_shared<ResizeHandler>(std::move(on_resize_));
    auto bounds = std::make_shared<Rect>();
    const std::size_t n = panes.size();
    // Gap j resizes pane j + 1 (after it) when only that one is sized, else pane j.
    std::vector<std::pair<std::size_t, bool>> targets;  // (pane, lies after the gap)
    for (std::size_t j = 0; j + 1 < n; ++j) {
        if (!panes[j].size && panes[j + 1].size)
            targets.emplace_back(j + 1, true);
        else
            targets.emplace_back(j, false);
    }
    const std::string box_id = id + "-split";
    Element box = div().with_id(box_id).size(percent(100)).overflow_hidden();
    if (horizontal)
        box.flex_row();
    else
        box.flex_col();
    box.on_drag_move<Drag>([bounds](const DragMoveEvent& e, Window&, App&) { *bounds = e.bounds; });
    for (std::size_t i = 0; i < n; ++i) {
        Element pane = div().with_id(id + "-pane-" + std::to_string(i)).relative();
        Edges pad{};
        if (i > 0) (horizontal ? pad.left : pad.top) = 4;
        if (i + 1 < n) (horizontal ? pad.right : pad.bottom) = 4;
        pane.padding(pad);
        if (panes[i].size) {
            pane.fixed();
            if (horizontal)
                pane.w(px(*panes[i].size));
            else
                pane.h(px(*panes[i].size));
        } else {
            pane.flexible();
        }
        if (horizontal)
            pane.h(percent(100)).min_w(px(min));
        else
            pane.w(percent(100)).min_h(px(min));
        pane.child(div()
                       .flex_col()
                       .size(percent(100))
                       .min_w(px(0))
                       .min_h(px(0))
                       .overflow_hidden()
                       .child(std::move(panes[i].content)));
        for (std::size_t j = 0; j < targets.size(); ++j) {
            if (targets[j].first != i) continue;
            const bool after = targets[j].second;
            pane.on_drag_move<Drag>([j, handler, n, i, bounds, split_id = id, min = min,
                                     horizontal = horizontal,
                                     after](const DragMoveEvent& e, Window& w, App& a) {
                const Drag* d = e.as<Drag>();
                if (!d || d->id != split_id || d->handle != j || !handler) return;
                if (!(bounds->size.width > 0 && bounds->size.height > 0)) return;
                const float pointer = horizontal ? e.pointer.x : e.pointer.y;
                const float pane_start = horizontal ? e.bounds.left() : e.bounds.top();
                const float pane_end = horizontal ? e.bounds.right() : e.bounds.bottom();
                const float split_start = horizontal ? bounds->left() : bounds->top();
                const float split_size = horizontal ? bounds->size.width : bounds->size.height;
                float wanted, upper;
                if (!after) {
                    wanted = pointer - pane_start;
                    upper = (split_start + split_size - pane_start) -
                            static_cast<float>(n - 1 - i) * min;
                } else {
                    wanted = pane_end - pointer;
                    upper = (pane_end - split_start) - static_cast<float>(i) * min;
                }
                const float size = std::min(std::max(wanted, min), std::max(upper, min));
                (*handler)(i, size, w, a);
            });
        }
        if (i + 1 < n) {
            const std::string gap_id = id + "-gap-" + std::to_string(i);
            const FocusHandle focus = FocusHandle::named(gap_id);
            // With the keys, the gap looks as under the pointer.
            const float h = window.is_focused(focus) ? 1.0f : hover::value(gap_id, app);
            const Hsla colour = mix(t.line[1], t.accent, h);
            Element gap = div()
                              .with_id(gap_id)
                              .absolute()
                              .flex_row()
                              .centred()
                              .on_hover(hover::handler(gap_id))
                              .drag_source(Drag{id, i});
            // Tab reaches the gap, and the arrows along the split move it.
            gap.tab_stop_at(focus).keep_focus_on_press();
            if (handler)
                gap.on_key_down([handler, target = targets[i],
                                 pane_id = id + "-pane-" + std::to_string(targets[i].first), box_id,
                                 n, min = min,
                                 horizontal = horizontal](const KeyEvent& ev, Window& w, App& a) {
                    const Keystroke& k = ev.keystroke;
                    if (k.control || k.alt || k.meta) return false;
                    const bool back = k.key == (horizontal ? "left" : "up");
                    const bool on = k.key == (horizontal ? "right" : "down");
                    if (!back && !on) return false;
                    const Element* pane = w.tree().find(pane_id);
                    const Element* whole = w.tree().find(box_id);
                    if (!pane || !whole) return true;
                    const auto extent = [&](const Rect& r) {
                        return horizontal ? r.size.width : r.size.height;
                    };
                    // A pane after the gap shrinks as the gap moves on.
                    const float step = (on ? KEY_STEP : -KEY_STEP) * (target.second ? -1.f : 1.f);
                    const float upper = extent(whole->bounds) - static_cast<float>(n - 1) * min;
                    const float size =
                        std::clamp(extent(pane->bounds) + step, min, std::max(upper, min));
                    (*handler)(target.first, size, w, a);
                    return true;
                });
            Element line = div().rounded(6).bg(colour);
            if (horizontal) {
                gap.top(px(0)).right(px(-4)).w(px(8)).h(percent(100)).cursor(Cursor::ResizeColumn);
                line.w(px(1 + h)).h(percent(100));
            } else {
                gap.left(px(0)).bottom(px(-4)).h(px(8)).w(percent(100)).cursor(Cursor::ResizeRow);
                line.h(px(1 + h)).w(percent(100));
            }
            pane.child(std::move(gap).child(std::move(line)));
        }
        box.child(std::move(pane));
    }
    return box;
}

}  // namespace split

namespace sidebar {

Sidebar Sidebar::make(float width) {
    Sidebar s;
    s.width = width > 0 ? width : 0;
    return s;
}

Element Sidebar::render(Window&, App& app) && {
    const Tokens t = Tokens::current(app);
    const float h = hover::value("sidebar-handle", app);
    std::shared_ptr<ResizeHandler> handler;
    if (on_resize_) handler = std::make_shared<ResizeHandler>(std::move(on_resize_));
    Element handle =
        div()
            .with_id("sidebar-handle")
            .absolute()
            .top(px(0))
            .right(px(std::min(0.5f * width, 4.f) - 8))
            .w(px(8))
            .h(percent(100))
            .flex_row()
            .centred()
            .cursor(Cursor::ResizeColumn)
            .on_hover(hover::handler("sidebar-handle"))
            .drag_source(Drag{})
            .on_click([handler](const ClickEvent& e, Window& w, App& a) {
                if (!e.from_keyboard && e.click_count >= 2 && handler) (*handler)(256, w, a);
            })
            .child(div().w(px(1 + h)).h(percent(100)).rounded(6).bg(mix(t.line[1], t.accent, h)));
    Element box = div()
                      .with_id("sidebar")
                      .relative()
                      .flex_col()
                      .fixed()
                      .w(px(width))
                      .h(percent(100))
                      .bg(t.surface[1]);
    box.on_drag_move<Drag>([handler](const DragMoveEvent& e, Window& w, App& a) {
        if (!handler) return;
        (*handler)(std::clamp(e.pointer.x - e.bounds.left(), 0.f, 400.f), w, a);
    });
    if (content) box.child(std::move(*content));
    return std::move(box).child(std::move(handle));
}

}  // namespace sidebar

}  // namespace tovik_gui_next::parts
