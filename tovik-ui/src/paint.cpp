#include <tovik_ui/paint.hpp>
#include <tovik_ui/window.hpp>

#include <algorithm>

namespace tovik_ui {

namespace {

struct Deferred {
    int priority;
    Element* element;
    int parent;
};

struct PaintRun {
    Painter& painter;
    TextSystem& ts;
    Window* window;
    std::vector<Hit>* hits;
    std::vector<Deferred> deferred;
    // Painting a part of a tree already on screen: what lies out of that
    // part is passed over, custom painting included.
    bool part = false;

    void text(Element& e) {
        const TextStyle& st = e.text_style;
        const Font font{st.family, st.font_size, 400};
        const float lh = st.line_height ? *st.line_height : ts.line_height(st.font_size);
        float y = e.bounds.top();
        for (const auto& l : e.lines) {
            std::shared_ptr<const ShapedLine> line = ts.shape_line(l, font);
            if (st.overflow == TextOverflow::Ellipsis && line->width > e.bounds.size.width + 0.5f)
                line = ts.shape_line(ellipsize(ts, l, font, e.bounds.size.width), font);
            const float top = y + (lh - line->ascent - line->descent) * 0.5f;
            painter.text(*line, {e.bounds.left(), top + line->ascent}, st.colour);
            y += lh;
        }
    }

    // Whether a box lies so far outside the clip (a scrolling box's view)
    // that nothing drawn for it could show: the room covers borders, focus
    // rings and glyphs standing out of their box.
    static bool out_of_sight(const Rect& bounds, const Rect& clip) {
        constexpr float ROOM = 32;
        return bounds.right() + ROOM <= clip.left() || bounds.left() - ROOM >= clip.right() ||
               bounds.bottom() + ROOM <= clip.top() || bounds.top() - ROOM >= clip.bottom();
    }

    // `over`: the element is the first of its branch to be painted in a
    // deferred round, free of the clips of the boxes around it.
    void paint(Element& e, int parent, Rect clip, bool in_deferred, bool over = false) {
        if (e.kind == Element::Kind::Deferred && !in_deferred) {
            deferred.push_back({e.priority, &e, parent});
            return;
        }
        int self = parent;
        if (hits && e.kind != Element::Kind::Deferred && e.kind != Element::Kind::Anchored) {
            hits->push_back({&e, parent, e.bounds.intersect(clip), over});
            self = static_cast<int>(hits->size()) - 1;
            over = false;
        }
        const Style& s = e.style;
        const bool faded = s.opacity < 1;
        if (faded) painter.push_opacity(std::max(0.f, s.opacity));
        // Out of sight, a box's own quad, text and icon are not drawn (the
        // clip would drop them); custom painting still runs, and so do the
        // children, which may stand out of their parent.
        const bool hidden = s.shadows.empty() && out_of_sight(e.bounds, clip);
        for (const auto& sh : s.shadows) painter.shadow(e.bounds, s.radius, sh);
        std::optional<Hsla> bg = s.background;
        if (e.pressed_background && window && window->pressed_id() &&
            *window->pressed_id() == e.id && !e.id.empty())
            bg = e.pressed_background;
        const bool has_border =
            s.border.top > 0 || s.border.right > 0 || s.border.bottom > 0 || s.border.left > 0;
        if ((bg || has_border) && !hidden)
            painter.quad({e.bounds, s.radius, bg, s.border, s.border_colour});
        switch (e.kind) {
            case Element::Kind::Text:
                if (!hidden) text(e);
                break;
            case Element::Kind::Svg:
                if (!hidden) painter.svg(e.text, e.bounds, e.text_style.colour, e.turns);
                break;
            case Element::Kind::Image:
                if (e.image) {
                    if (window) window->store_image(e.image);
                    painter.image(*e.image, e.bounds);
                }
                break;
            case Element::Kind::Custom:
            case Element::Kind::Canvas:
                if (e.paint && !(part && hidden)) {
                    PaintCx cx{painter, ts, e.text_style, window, out_of_sight(e.bounds, clip)};
                    e.paint(e.bounds, cx);
                }
                break;
            default:
                break;
        }
        const bool clips = s.overflow_x != Overflow::Visible || s.overflow_y != Overflow::Visible;
        if (part && clips && hidden) {
            if (faded) painter.pop_opacity();
            return;
        }
        Rect inner_clip = clip;
        if (clips) {
            painter.push_clip(e.bounds);
            inner_clip = clip.intersect(e.bounds);
        }
        // A box laid out with guessed text sizes lies far outside the view.
        if (!e.unlaid)
            for (auto& c : e.children) paint(c, self, inner_clip, false, over);
        if (clips) painter.pop_clip();
        if (faded) painter.pop_opacity();
    }
};

}  // namespace

void paint_tree(Element& root, Painter& painter, TextSystem& text, Window* window,
                std::vector<Hit>* hits, const Rect* region) {
    PaintRun run{painter, text, window, hits, {}, region != nullptr};
    const Rect everything = region ? *region : Rect{{-1e9f, -1e9f}, {2e9f, 2e9f}};
    if (region) painter.push_clip(*region);
    run.paint(root, -1, everything, false);
    // Deferred elements may defer further ones; paint them round by round.
    std::size_t done = 0;
    while (done < run.deferred.size()) {
        std::vector<Deferred> round(run.deferred.begin() + static_cast<std::ptrdiff_t>(done),
                                    run.deferred.end());
        done = run.deferred.size();
        std::stable_sort(round.begin(), round.end(), [](const Deferred& a, const Deferred& b) {
            return a.priority < b.priority;
        });
        for (auto& d : round) run.paint(*d.element, d.parent, everything, true, true);
    }
    if (region) painter.pop_clip();
}

}  // namespace tovik_ui
