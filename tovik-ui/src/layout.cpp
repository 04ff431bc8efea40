#include <tovik_ui/layout.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>

namespace tovik_ui {

TextStyle inherit(const TextStyle& parent, const Style& s) {
    TextStyle t = parent;
    if (s.font_size) t.font_size = *s.font_size;
    if (s.text_colour) t.colour = *s.text_colour;
    if (s.font_family) t.family = *s.font_family;
    if (s.line_height) t.line_height = *s.line_height;
    if (s.text_overflow) t.overflow = *s.text_overflow;
    return t;
}

void expand_components(Element& e, Window& window, App& app) {
    // Iterative over the tree: a component may render further components.
    std::vector<Element*> stack{&e};
    while (!stack.empty()) {
        Element* cur = stack.back();
        stack.pop_back();
        while (cur->kind == Element::Kind::Component && cur->component) {
            auto render = std::move(cur->component);
            *cur = render(window, app);
        }
        for (auto& c : cur->children) stack.push_back(&c);
    }
}

namespace {

Font font_of(const TextStyle& t) { return Font{t.family, t.font_size, 400}; }

// Sizes guessed without shaping: every character (not byte) of a text is
// 0.55 of the font size wide; line heights are the real ones.
class GuessingText final : public TextSystem {
  public:
    explicit GuessingText(TextSystem& real) : real_(real) {}
    std::shared_ptr<const ShapedLine> shape_line(std::string_view text, const Font& font) override {
        auto line = std::make_shared<ShapedLine>();
        std::size_t characters = 0;
        for (const char c : text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
        line->text = std::string(text);
        line->font = font;
        line->width = static_cast<float>(characters) * font.size * 0.55f;
        line->ascent = font.size * 0.8f;
        line->descent = font.size * 0.2f;
        return line;
    }
    float line_height(float font_size) const override { return real_.line_height(font_size); }

  private:
    TextSystem& real_;
};

// A stretch down a box, from its top.
struct Span {
    float top = 0;
    float bottom = 0;
};

struct MeasureKey {
    const Element* element;
    float avail_w, parent_w, parent_h;
    bool operator==(const MeasureKey&) const = default;
};
struct MeasureKeyHash {
    std::size_t operator()(const MeasureKey& k) const noexcept {
        std::size_t h = std::hash<const Element*>{}(k.element);
        for (const float f : {k.avail_w, k.parent_w, k.parent_h})
            h = h * 1000003u ^ std::hash<float>{}(f);
        return h;
    }
};

struct Engine {
    TextSystem& ts;
    Size viewport;
    // Boxes measured in this pass, by element and the room they were given.
    std::unordered_map<MeasureKey, Size, MeasureKeyHash> measured_{};
    // The pass that guesses sizes for `near_view_only` boxes, made when first
    // needed; its measures stand for the whole pass too.
    std::unique_ptr<GuessingText> guessing_{};
    std::unique_ptr<Engine> guesser_{};

    Engine& guesser() {
        if (!guesser_) {
            guessing_ = std::make_unique<GuessingText>(ts);
            guesser_ = std::make_unique<Engine>(Engine{*guessing_, viewport});
        }
        return *guesser_;
    }

    float line_height(const TextStyle& t) const {
        return t.line_height ? *t.line_height : ts.line_height(t.font_size);
    }

    static float edge_main(const Edges& e, bool row) {
        return row ? e.left + e.right : e.top + e.bottom;
    }
    static float edge_cross(const Edges& e, bool row) {
        return row ? e.top + e.bottom : e.left + e.right;
    }

    static float clamp_len(float v, const Length& mn, const Length& mx, float parent) {
        float lo = 0, hi = INF;
        mn.resolve(parent, lo);
        mx.resolve(parent, hi);
        return std::max(lo, std::min(v, hi));
    }

    // A deferred element takes the place of its child: out of the flow when the
    // child is placed absolutely.
    static bool deferred_absolute(const Element& c) {
        return c.kind == Element::Kind::Deferred && !c.children.empty() &&
               c.children[0].style.position == Position::Absolute;
    }
    // Likewise a deferred anchored element (a popup's scrim over the window).
    static bool deferred_anchored(const Element& c) {
        return c.kind == Element::Kind::Deferred && !c.children.empty() &&
               c.children[0].kind == Element::Kind::Anchored;
    }
    static bool placed_in_flow(const Element& c) {
        return c.style.position != Position::Absolute && c.kind != Element::Kind::Anchored &&
               !deferred_absolute(c) && !deferred_anchored(c);
    }
    static bool in_flow(const Element& c) { return placed_in_flow(c) && !c.left_out; }

    // The child a `first_fit` box shows at an inner width: the first whose
    // width without limit (within its own bounds, with its margins) fits,
    // else the last. None when the box has no child in the flow.
    Element* first_fitting(Element& e, const TextStyle& ts_style, float inner_w, float inner_pw,
                           float inner_ph) {
        Element* last = nullptr;
        for (auto& c : e.children) {
            if (!placed_in_flow(c)) continue;
            last = &c;
            const float natural = clamp_len(measure(c, ts_style, INF, inner_pw, inner_ph).width,
                                            c.style.min_width, c.style.max_width, inner_pw) +
                                  c.style.margin.left + c.style.margin.right;
            if (natural <= inner_w + 0.01f) return &c;
        }
        return last;
    }
    // Marks every other child of a `first_fit` box as left out.
    static void leave_out_but(Element& e, const Element* chosen) {
        for (auto& c : e.children)
            if (placed_in_flow(c)) c.left_out = &c != chosen;
    }

    // The content size of an element when given at most avail_w across.
    Size measure(Element& e, const TextStyle& parent, float avail_w, float parent_w,
                 float parent_h) {
        const TextStyle ts_style = inherit(parent, e.style);
        switch (e.kind) {
            case Element::Kind::Text: {
                const Font f = font_of(ts_style);
                const auto shaped = ts.shape_line(e.text, f);
                const float lh = line_height(ts_style);
                if (ts_style.overflow == TextOverflow::Wrap && shaped->width > avail_w + 0.01f) {
                    const auto lines = wrap_text(ts, e.text, f, avail_w);
                    float w = 0;
                    for (const auto& l : lines)
                        w = std::max(w, l.empty() ? 0.f : ts.shape_line(l, f)->width);
                    return {w, lh * static_cast<float>(lines.size())};
                }
                return {shaped->width, lh};
            }
            case Element::Kind::Custom:
                if (e.measure) {
                    Size s = e.measure({avail_w, INF}, LayoutCx{ts, ts_style});
                    float v;
                    if (e.style.width.resolve(parent_w, v)) s.width = v;
                    if (e.style.height.resolve(parent_h, v)) s.height = v;
                    return s;
                }
                break;
            case Element::Kind::Deferred:
                return e.children.empty()
                           ? Size{}
                           : measure(e.children[0], ts_style, avail_w, parent_w, parent_h);
            case Element::Kind::Anchored:
                return {};
            default:
                break;
        }
        // A box is measured again at the same width when its parent settles
        // its items: the first answer of this pass stands.
        const MeasureKey key{&e, avail_w, parent_w, parent_h};
        if (const auto it = measured_.find(key); it != measured_.end()) return it->second;
        const Size size = measure_box(e, ts_style, avail_w, parent_w, parent_h);
        measured_.emplace(key, size);
        return size;
    }

    // A column inside a `near_view_only` box that lays out in full only its
    // children near the box's view.
    static bool nests(const Element& c) {
        return c.near_view_only && !c.scroll && c.kind == Element::Kind::Box &&
               c.style.direction == Direction::Column;
    }

    // The height of a nesting column near the view: its children near the
    // view (`near`, from the column's top) measured in full, the others
    // guessed; complete when none was guessed.
    struct Partial {
        float height = 0;
        bool complete = true;
    };
    Partial measure_near(Element& e, const TextStyle& parent, float avail_w, float parent_w,
                         float parent_h, Span near) {
        float w = 0, h = 0;
        if (e.style.height.resolve(parent_h, h))
            return {measure(e, parent, avail_w, parent_w, parent_h).height, true};
        const TextStyle ts_style = inherit(parent, e.style);
        const bool has_w = e.style.width.resolve(parent_w, w);
        const Edges& pad = e.style.padding;
        const Edges& bor = e.style.border;
        const float frame_w = pad.left + pad.right + bor.left + bor.right;
        float max_w = INF;
        e.style.max_width.resolve(parent_w, max_w);
        const float inner_w = (has_w ? w : std::min(avail_w, max_w)) - frame_w;
        Partial out;
        float at = bor.top + pad.top;
        bool any = false;
        for (auto& c : e.children) {
            if (!in_flow(c)) continue;
            const Edges& m = c.style.margin;
            const float child_avail = inner_w - (m.left + m.right);
            float ch = guesser().measure(c, ts_style, child_avail, inner_w, INF).height;
            ch = clamp_len(ch, c.style.min_height, c.style.max_height, INF);
            const float top = at + m.top;
            if (top + ch >= near.top && top <= near.bottom) {
                const Span inside{near.top - top, near.bottom - top};
                if (nests(c)) {
                    const Partial p = measure_near(c, ts_style, child_avail, inner_w, INF, inside);
                    ch = p.height;
                    out.complete = out.complete && p.complete;
                } else {
                    ch = measure(c, ts_style, child_avail, inner_w, INF).height;
                }
                ch = clamp_len(ch, c.style.min_height, c.style.max_height, INF);
            } else {
                out.complete = false;
            }
            at += ch + m.top + m.bottom + e.style.gap;
            any = true;
        }
        if (any) at -= e.style.gap;
        out.height = clamp_len(at + pad.bottom + bor.bottom, e.style.min_height, e.style.max_height,
                               parent_h);
        return out;
    }

    // The size of a child of a `near_view_only` box without laying it out: the
    // height it had when last laid out in full at this width, if its guess is
    // still the same, else the guess.
    Size provisional_size(const ScrollState& st, std::size_t index, Element& c,
                          const TextStyle& parent, float avail_w, float parent_w, float parent_h) {
        Size s = guesser().measure(c, parent, avail_w, parent_w, parent_h);
        if (index < st.known.size() && st.known[index].width == avail_w &&
            st.known[index].guess == s.height)
            s.height = st.known[index].height;
        return s;
    }

    // The content size of a box, picture or canvas (see measure).
    Size measure_box(Element& e, const TextStyle& ts_style, float avail_w, float parent_w,
                     float parent_h) {
        const bool row = e.style.direction == Direction::Row;
        float w = 0, h = 0;
        const bool has_w = e.style.width.resolve(parent_w, w);
        const bool has_h = e.style.height.resolve(parent_h, h);
        if (has_w && has_h) return {w, h};
        const Edges& pad = e.style.padding;
        const Edges& bor = e.style.border;
        const float frame_w = pad.left + pad.right + bor.left + bor.right;
        const float frame_h = pad.top + pad.bottom + bor.top + bor.bottom;
        float max_w = INF;
        e.style.max_width.resolve(parent_w, max_w);
        const float inner_avail = (has_w ? w : std::min(avail_w, max_w)) - frame_w;
        const float inner_pw = has_w ? w - frame_w : INF;
        const float inner_ph = has_h ? h - frame_h : INF;
        // Children that grow from a zero basis share the box equally by their
        // factors, so the box is as wide as makes the largest of them fit
        // (its content over its grow factor, times the factors' sum).
        if (row && e.style.wrap && inner_avail < INF)
            return fit(e, measure_wrapped(e, ts_style, inner_avail, inner_pw, inner_ph), w, h,
                       has_w, has_h, frame_w, frame_h, parent_w, parent_h);
        if (e.first_fit) {
            Size content;
            if (Element* c = first_fitting(e, ts_style, inner_avail, inner_pw, inner_ph)) {
                const Edges& m = c->style.margin;
                content =
                    measure(*c, ts_style, inner_avail - (m.left + m.right), inner_pw, inner_ph);
                content.width =
                    clamp_len(content.width, c->style.min_width, c->style.max_width, inner_pw) +
                    m.left + m.right;
                content.height =
                    clamp_len(content.height, c->style.min_height, c->style.max_height, inner_ph) +
                    m.top + m.bottom;
            }
            return fit(e, content, w, h, has_w, has_h, frame_w, frame_h, parent_w, parent_h);
        }
        float main = 0, cross = 0, fraction = 0, grow_sum = 0;
        std::size_t n = 0;
        std::vector<Size> sizes;
        const bool near_view_only = e.near_view_only && e.scroll && !row;
        for (auto& c : e.children) {
            if (!in_flow(c)) continue;
            const Edges& m = c.style.margin;
            const float child_avail = inner_avail - (m.left + m.right);
            Size cs = near_view_only ? provisional_size(*e.scroll, n, c, ts_style, child_avail,
                                                        inner_pw, inner_ph)
                                     : measure(c, ts_style, child_avail, inner_pw, inner_ph);
            cs.width = clamp_len(cs.width, c.style.min_width, c.style.max_width, inner_pw);
            cs.height = clamp_len(cs.height, c.style.min_height, c.style.max_height, inner_ph);
            sizes.push_back(cs);
            const float content_main = row ? cs.width : cs.height;
            const bool zero_basis =
                c.style.grow > 0 && !c.style.basis.is_auto() && c.style.basis.value == 0;
            if (zero_basis) {
                fraction = std::max(fraction, content_main / c.style.grow);
                grow_sum += c.style.grow;
                main += edge_main(m, row);
            } else {
                main += content_main + edge_main(m, row);
            }
            cross = std::max(cross, (row ? cs.height : cs.width) + edge_cross(m, row));
            ++n;
        }
        main += fraction * grow_sum;
        if (n > 1) main += e.style.gap * static_cast<float>(n - 1);
        // A row wider than its room shares it as arranging will (items shrunk,
        // those growing from a zero basis given what is left): an item then
        // narrower than its content (a wrapping text) is as tall as it is at
        // that width. A row that fits gives every item at least its content.
        if (row && inner_avail < INF && main > inner_avail + 0.01f)
            cross = row_height(e, ts_style, sizes, inner_avail, inner_pw, inner_ph);
        Size content = row ? Size{main, cross} : Size{cross, main};
        if (!has_w) w = content.width + frame_w;
        if (!has_h) h = content.height + frame_h;
        if (e.kind == Element::Kind::Svg || e.kind == Element::Kind::Canvas) {
            if (!has_w) w = 0;
            if (!has_h) h = 0;
        }
        return {clamp_len(w, e.style.min_width, e.style.max_width, parent_w),
                clamp_len(h, e.style.min_height, e.style.max_height, parent_h)};
    }

    // A box's size from its content's, within its own bounds.
    static Size fit(const Element& e, Size content, float w, float h, bool has_w, bool has_h,
                    float frame_w, float frame_h, float parent_w, float parent_h) {
        if (!has_w) w = content.width + frame_w;
        if (!has_h) h = content.height + frame_h;
        return {clamp_len(w, e.style.min_width, e.style.max_width, parent_w),
                clamp_len(h, e.style.min_height, e.style.max_height, parent_h)};
    }

    // The height of a row inner_w wide whose items were measured at sizes: the
    // items' widths shared as arranging shares them, each item narrower than
    // it was measured measured again at its width.
    float row_height(Element& e, const TextStyle& ts_style, const std::vector<Size>& sizes,
                     float inner_w, float inner_pw, float inner_ph) {
        std::vector<Item> items;
        float used = 0;
        bool needed = false;
        std::size_t i = 0;
        for (auto& c : e.children) {
            if (!in_flow(c)) continue;
            Item it{&c};
            it.margin_main = edge_main(c.style.margin, true);
            if (!c.style.basis.resolve(inner_w, it.base) &&
                !c.style.width.resolve(inner_w, it.base))
                it.base = sizes[i].width;
            it.auto_min = !c.style.min_width.resolve(inner_w, it.min);
            c.style.max_width.resolve(inner_w, it.max);
            it.target = std::max(it.min, std::min(it.base, it.max));
            used += it.target + it.margin_main;
            needed = needed || (it.auto_min && c.style.grow > 0 && it.base <= 0);
            items.push_back(it);
            ++i;
        }
        const float gaps = e.style.gap * static_cast<float>(items.size() - 1);
        const float free = inner_w - used - gaps;
        if (needed || free < 0)
            for (auto& it : items)
                if (it.auto_min) {
                    it.min = std::min(automatic_min_width(*it.e, ts_style, inner_w),
                                      std::max(0.f, inner_w - it.margin_main));
                    it.target = std::max(it.min, std::min(it.base, it.max));
                }
        resolve_flexible(items, inner_w - gaps, free > 0);
        float cross = 0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            Element& c = *items[k].e;
            float h = sizes[k].height;
            if (items[k].target + 0.01f < sizes[k].width)
                h = clamp_len(measure(c, ts_style, items[k].target, inner_pw, inner_ph).height,
                              c.style.min_height, c.style.max_height, inner_ph);
            cross = std::max(cross, h + edge_cross(c.style.margin, true));
        }
        return cross;
    }

    // The width an item of a wrapping row asks for before lines are made: its
    // basis (else width, else content) within its minimum and maximum, and its
    // margins.
    float hypothetical_width(Element& c, const TextStyle& parent, float inner_w, float inner_h) {
        float b;
        if (!c.style.basis.resolve(inner_w, b) && !c.style.width.resolve(inner_w, b))
            b = measure(c, parent, inner_w - c.style.margin.left - c.style.margin.right, inner_w,
                        inner_h)
                    .width;
        return clamp_len(b, c.style.min_width, c.style.max_width, inner_w) + c.style.margin.left +
               c.style.margin.right;
    }

    // Splits the in-flow children of a wrapping row into lines of at most
    // `width`: indexes of the first child of each line.
    std::vector<std::size_t> line_breaks(const std::vector<float>& widths, float gap, float width) {
        std::vector<std::size_t> starts;
        float used = 0;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (starts.empty() || used + gap + widths[i] > width + 0.01f) {
                starts.push_back(i);
                used = widths[i];
            } else {
                used += gap + widths[i];
            }
        }
        return starts;
    }

    struct Item {
        Element* e;
        float base = 0, target = 0, min = 0, max = INF, cross = 0;
        float margin_main = 0;
        bool frozen = false;
        bool auto_min = false;  // no minimum of its own: the content's applies
        bool held = false;      // keeps its size while the others give way
    };

    // The lines of a wrapping row of `inner_w`: its in-flow items split by
    // their hypothetical widths, each line's items sized along it as the
    // line's own free space gives. Measuring and arranging share them, so
    // that a row is measured as tall as it is laid out: an item wider than
    // the line shrinks to it, and wraps its text there.
    std::vector<std::vector<Item>> wrapped_lines(Element& e, const TextStyle& ts_style,
                                                 float inner_w, float inner_h) {
        std::vector<Item> items;
        std::vector<float> widths;
        for (auto& c : e.children)
            if (in_flow(c)) {
                Item it{&c};
                const float w = hypothetical_width(c, ts_style, inner_w, inner_h);
                it.margin_main = c.style.margin.left + c.style.margin.right;
                float b;
                if (!c.style.basis.resolve(inner_w, b) && !c.style.width.resolve(inner_w, b))
                    b = w - it.margin_main;
                it.base = std::max(0.f, b);
                c.style.min_width.resolve(inner_w, it.min);
                c.style.max_width.resolve(inner_w, it.max);
                it.target = std::max(it.min, std::min(it.base, it.max));
                items.push_back(it);
                widths.push_back(w);
            }
        std::vector<std::vector<Item>> lines;
        if (items.empty()) return lines;
        const float gap = e.style.gap;
        const auto starts = line_breaks(widths, gap, inner_w);
        for (std::size_t l = 0; l < starts.size(); ++l) {
            const std::size_t end = l + 1 < starts.size() ? starts[l + 1] : items.size();
            std::vector<Item> line(items.begin() + static_cast<std::ptrdiff_t>(starts[l]),
                                   items.begin() + static_cast<std::ptrdiff_t>(end));
            const float gaps = gap * static_cast<float>(line.size() - 1);
            float used = gaps;
            for (const auto& it : line) used += it.target + it.margin_main;
            resolve_flexible(line, inner_w - gaps, inner_w - used > 0);
            for (auto& it : line) {
                Element& c = *it.e;
                float h;
                if (!c.style.height.resolve(inner_h, h))
                    h = measure(c, ts_style, it.target, it.target, inner_h).height;
                it.cross =
                    std::max(0.f, clamp_len(h, c.style.min_height, c.style.max_height, inner_h));
            }
            lines.push_back(std::move(line));
        }
        return lines;
    }

    Size measure_wrapped(Element& e, const TextStyle& ts_style, float inner_w, float inner_pw,
                         float inner_ph) {
        float main = 0, cross = 0;
        const auto lines = wrapped_lines(e, ts_style, inner_w, inner_ph);
        for (std::size_t l = 0; l < lines.size(); ++l) {
            float line_w = e.style.gap * static_cast<float>(lines[l].size() - 1), line_h = 0;
            for (const auto& it : lines[l]) {
                // The width asked for is the content's: what an item would
                // grow by in the line is no part of it, what it shrinks is.
                line_w +=
                    std::min(it.target, std::clamp(it.base, it.min, std::max(it.min, it.max))) +
                    it.margin_main;
                line_h =
                    std::max(line_h, it.cross + it.e->style.margin.top + it.e->style.margin.bottom);
            }
            main = std::max(main, line_w);
            cross += line_h + (l > 0 ? e.style.gap : 0);
        }
        (void)inner_pw;
        return {std::min(main, inner_w), cross};
    }

    // The narrowest an element can be without cutting a word: a wrapping text
    // its widest word, a text that may be cut (ellipsis, clip) and a measured
    // element nothing, a box
    // its children's narrowest widths side by side (row) or the widest of them
    // (column). Children that neither shrink, and children of a definite width,
    // count with their width.
    float min_content_width(Element& e, const TextStyle& parent, float parent_w) {
        const TextStyle ts_style = inherit(parent, e.style);
        switch (e.kind) {
            case Element::Kind::Text:
                return ts_style.overflow == TextOverflow::Wrap
                           ? widest_word(e.text, font_of(ts_style))
                           : 0.f;
            case Element::Kind::Deferred:
                return e.children.empty() || !in_flow(e)
                           ? 0.f
                           : min_content_width(e.children[0], ts_style, parent_w);
            case Element::Kind::Anchored:
            case Element::Kind::Svg:
            case Element::Kind::Canvas:
            case Element::Kind::Custom:  // measured elements take what they are given
                return 0;
            default:
                break;
        }
        const bool row = e.style.direction == Direction::Row;
        const Edges& pad = e.style.padding;
        const Edges& bor = e.style.border;
        const float frame = pad.left + pad.right + bor.left + bor.right;
        float w = 0;
        const float inner_pw = e.style.width.resolve(parent_w, w) ? w - frame : INF;
        if (e.first_fit) {
            // As narrow as its narrowest choice, the last.
            Element* last = nullptr;
            for (auto& c : e.children)
                if (placed_in_flow(c)) last = &c;
            if (!last) return frame;
            return min_contribution(*last, ts_style, inner_pw, row) + last->style.margin.left +
                   last->style.margin.right + frame;
        }
        float sum = 0, widest = 0;
        std::size_t n = 0;
        for (auto& c : e.children) {
            if (!in_flow(c)) continue;
            const float part = min_contribution(c, ts_style, inner_pw, row) + c.style.margin.left +
                               c.style.margin.right;
            sum += part;
            widest = std::max(widest, part);
            ++n;
        }
        if (row && n > 1) sum += e.style.gap * static_cast<float>(n - 1);
        return (row && !e.style.wrap ? sum : widest) + frame;
    }

    // What a child adds to its parent's narrowest width.
    float min_contribution(Element& c, const TextStyle& parent, float parent_w, bool in_row) {
        float v = 0;
        if (c.style.width.resolve(parent_w, v)) {
        } else if (in_row && c.style.shrink <= 0 && c.kind != Element::Kind::Text) {
            v = measure(c, parent, INF, parent_w, INF).width;
        } else {
            v = min_content_width(c, parent, parent_w);
        }
        return clamp_len(v, c.style.min_width, c.style.max_width, parent_w);
    }

    // The automatic minimum width of a flex item in a row without a minimum of
    // its own: its narrowest content width (no more than its definite width),
    // or nothing for a box that clips or scrolls what overflows it.
    float automatic_min_width(Element& c, const TextStyle& parent, float parent_w) {
        if (c.style.overflow_x != Overflow::Visible) return 0;
        float v = min_content_width(c, parent, parent_w);
        float w;
        if (c.kind != Element::Kind::Text && c.style.width.resolve(parent_w, w)) v = std::min(v, w);
        float hi = INF;
        c.style.max_width.resolve(parent_w, hi);
        return std::min(v, hi);
    }

    // The least height of a box `width` wide (its own width, margins aside)
    // that shrinks only as far as its content lets it: a column's children
    // that do not shrink (or have a definite height) keep their height,
    // shrinking ones count with their own minimum, which for one that
    // shrinks to its content is its content's again, else nothing. Rows,
    // texts and other elements keep their measured height.
    float content_min_height(Element& e, const TextStyle& parent, float width) {
        if (e.kind != Element::Kind::Box || e.style.direction == Direction::Row)
            return measure(e, parent, width, width, INF).height;
        float h = 0;
        if (e.style.height.resolve(INF, h)) return h;
        const TextStyle ts_style = inherit(parent, e.style);
        const Edges& pad = e.style.padding;
        const Edges& bor = e.style.border;
        const float inner_w = width - pad.left - pad.right - bor.left - bor.right;
        float sum = pad.top + pad.bottom + bor.top + bor.bottom;
        std::size_t n = 0;
        for (auto& c : e.children) {
            if (!in_flow(c)) continue;
            const Edges& m = c.style.margin;
            const float avail = std::max(0.f, inner_w - m.left - m.right);
            float part = 0;
            float definite = 0;
            float cw = 0;
            const float own_w = c.style.width.resolve(inner_w, cw) ? cw : avail;
            if (c.style.shrink <= 0 || c.style.folds || c.style.height.resolve(INF, definite))
                part = clamp_len(measure(c, ts_style, avail, inner_w, INF).height,
                                 c.style.min_height, c.style.max_height, INF);
            else if (c.style.min_height.resolve(INF, part)) {
            } else if (c.style.shrink_to_content) {
                part = content_min_height(c, ts_style, own_w);
            } else if (c.style.keep_first > 0) {
                part = kept_height(c, ts_style, own_w);
            }
            sum += part + m.top + m.bottom;
            ++n;
        }
        if (n > 1) sum += e.style.gap * static_cast<float>(n - 1);
        return clamp_len(sum, e.style.min_height, e.style.max_height, INF);
    }

    // The least height of a column `width` wide that keeps its first
    // `keep_first` children whole: their heights (a kept child's own kept
    // height where it keeps children too), margins and gaps, and the box's
    // padding and border, within its own minimum and maximum.
    float kept_height(Element& e, const TextStyle& parent, float width) {
        if (e.kind != Element::Kind::Box || e.style.direction == Direction::Row)
            return measure(e, parent, width, width, INF).height;
        const TextStyle ts_style = inherit(parent, e.style);
        const Edges& pad = e.style.padding;
        const Edges& bor = e.style.border;
        const float inner_w = width - pad.left - pad.right - bor.left - bor.right;
        float h = pad.top + pad.bottom + bor.top + bor.bottom;
        std::size_t n = 0;
        for (auto& c : e.children) {
            if (n == e.style.keep_first) break;
            if (!in_flow(c)) continue;
            const Edges& m = c.style.margin;
            const float avail = std::max(0.f, inner_w - m.left - m.right);
            float cw = 0;
            if (c.style.keep_first > 0)
                h += kept_height(c, ts_style, c.style.width.resolve(inner_w, cw) ? cw : avail);
            else
                h += clamp_len(measure(c, ts_style, avail, inner_w, INF).height, c.style.min_height,
                               c.style.max_height, INF);
            h += m.top + m.bottom;
            ++n;
        }
        if (n > 1) h += e.style.gap * static_cast<float>(n - 1);
        return clamp_len(h, e.style.min_height, e.style.max_height, INF);
    }

    // The height a box `width` wide asks for to show its last child whole:
    // that child's height and margins, and the box's padding and border.
    float last_child_height(Element& e, const TextStyle& parent, float width) {
        const TextStyle ts_style = inherit(parent, e.style);
        const Edges& pad = e.style.padding;
        const Edges& bor = e.style.border;
        const float inner_w = width - pad.left - pad.right - bor.left - bor.right;
        float h = pad.top + pad.bottom + bor.top + bor.bottom;
        for (auto it = e.children.rbegin(); it != e.children.rend(); ++it) {
            if (!in_flow(*it)) continue;
            const Edges& m = it->style.margin;
            const float avail = std::max(0.f, inner_w - m.left - m.right);
            h += clamp_len(measure(*it, ts_style, avail, inner_w, INF).height, it->style.min_height,
                           it->style.max_height, INF) +
                 m.top + m.bottom;
            break;
        }
        return h;
    }

    float widest_word(std::string_view text, const Font& f) {
        float widest = 0;
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find(' ', pos);
            if (end == std::string_view::npos) end = text.size();
            if (end > pos)
                widest = std::max(widest, ts.shape_line(text.substr(pos, end - pos), f)->width);
            pos = end + 1;
        }
        return widest;
    }

    void arrange(Element& e, Rect rect, const TextStyle& parent, const Span* near = nullptr) {
        e.bounds = rect;
        e.unlaid = false;
        e.text_style = inherit(parent, e.style);
        const TextStyle& ts_style = e.text_style;
        if (e.kind == Element::Kind::Text) {
            const Font f = font_of(ts_style);
            e.shaped = ts.shape_line(e.text, f);
            if (ts_style.overflow == TextOverflow::Wrap &&
                e.shaped->width > rect.size.width + 0.01f)
                e.lines = wrap_text(ts, e.text, f, rect.size.width);
            else
                e.lines = {e.text};
            return;
        }
        if (e.kind == Element::Kind::Deferred) {
            for (auto& c : e.children) arrange(c, rect, ts_style);
            return;
        }
        const Edges& pad = e.style.padding;
        const Edges& bor = e.style.border;
        const Rect padding_box{{rect.left() + bor.left, rect.top() + bor.top},
                               {std::max(0.f, rect.size.width - bor.left - bor.right),
                                std::max(0.f, rect.size.height - bor.top - bor.bottom)}};
        const Rect inner{{padding_box.left() + pad.left, padding_box.top() + pad.top},
                         {std::max(0.f, padding_box.size.width - pad.left - pad.right),
                          std::max(0.f, padding_box.size.height - pad.top - pad.bottom)}};
        if (e.first_fit)
            leave_out_but(e, first_fitting(e, ts_style, inner.size.width, inner.size.width,
                                           inner.size.height));
        arrange_flow(e, inner, ts_style, near);
        for (auto& c : e.children) {
            if (c.kind == Element::Kind::Anchored)
                arrange_anchored(c, c.anchor_at_window_origin ? Point{0, 0} : rect.origin,
                                 ts_style);
            else if (c.style.position == Position::Absolute)
                arrange_absolute(c, padding_box, inner, e.style, ts_style);
            else if (deferred_absolute(c)) {
                c.text_style = ts_style;
                arrange_absolute(c.children[0], padding_box, inner, e.style, ts_style);
                c.bounds = c.children[0].bounds;
            } else if (deferred_anchored(c)) {
                Element& a = c.children[0];
                c.text_style = ts_style;
                arrange_anchored(a, a.anchor_at_window_origin ? Point{0, 0} : rect.origin,
                                 ts_style);
                c.bounds = a.bounds;
            }
        }
    }

    // A wrapping row: lines of items by their hypothetical widths, each line
    // sharing its own free space, lines `gap` apart, each as tall as its
    // tallest item (stretched items take the line's height).
    void arrange_wrapped(Element& e, const Rect& inner, const TextStyle& ts_style) {
        const float gap = e.style.gap;
        float top = inner.top();
        for (auto& line : wrapped_lines(e, ts_style, inner.size.width, inner.size.height)) {
            const float gaps = gap * static_cast<float>(line.size() - 1);
            float line_h = 0;
            for (const auto& it : line)
                line_h =
                    std::max(line_h, it.cross + it.e->style.margin.top + it.e->style.margin.bottom);
            // Each line places what its items leave over as the row's
            // justification says.
            float taken = gaps;
            for (const auto& it : line) taken += it.target + it.margin_main;
            const float leftover = inner.size.width - taken;
            float x = inner.left(), extra_gap = 0;
            if (leftover > 0) {
                switch (e.style.justify) {
                    case Justify::Center:
                        x += leftover / 2;
                        break;
                    case Justify::End:
                        x += leftover;
                        break;
                    case Justify::SpaceBetween:
                        if (line.size() > 1)
                            extra_gap = leftover / static_cast<float>(line.size() - 1);
                        break;
                    default:
                        break;
                }
            }
            for (auto& it : line) {
                Element& c = *it.e;
                const Edges& m = c.style.margin;
                float h = it.cross;
                float y = top + m.top;
                float fixed_h;
                if (e.style.align_items == Align::Stretch &&
                    !c.style.height.resolve(inner.size.height, fixed_h))
                    h = line_h - m.top - m.bottom;
                else if (e.style.align_items == Align::Center)
                    y += (line_h - m.top - m.bottom - h) / 2;
                else if (e.style.align_items == Align::End)
                    y += line_h - m.top - m.bottom - h;
                arrange(c, {{x + m.left, y}, {it.target, h}}, ts_style);
                x += it.target + it.margin_main + gap + extra_gap;
            }
            top += line_h + gap;
        }
    }

    // Moves a sideways scrolling box's children by its offset, kept within
    // the content's overflow of the box.
    static void scroll_across(Element& e, const Rect& inner) {
        if (e.style.overflow_x != Overflow::Scroll || !e.scroll) return;
        auto& st = *e.scroll;
        st.across = true;
        st.width = inner.size.width;
        float right = inner.left();
        for (const auto& c : e.children)
            if (in_flow(c)) right = std::max(right, c.bounds.right());
        st.content_width = right - inner.left();
        st.x_offset = std::clamp(st.x_offset, 0.f, std::max(0.f, st.content_width - st.width));
        if (st.x_offset > 0)
            for (auto& c : e.children)
                if (in_flow(c)) shift(c, -st.x_offset);
    }
    static void shift(Element& e, float dx) {
        e.bounds.origin.x += dx;
        for (auto& c : e.children) shift(c, dx);
    }

    void arrange_flow(Element& e, const Rect& inner, const TextStyle& ts_style, const Span* near) {
        if (e.style.direction == Direction::Row && e.style.wrap && inner.size.width < INF) {
            arrange_wrapped(e, inner, ts_style);
            return scroll_across(e, inner);
        }
        arrange_lines(e, inner, ts_style, near);
        scroll_across(e, inner);
    }

    // One run of items along a box's main axis (a row or a column that does
    // not wrap) and what the steps of its layout share.
    struct Run {
        Run(Element& box, const Rect& in, const TextStyle& ts)
            : e(box),
              inner(in),
              ts_style(ts),
              row(box.style.direction == Direction::Row),
              inner_main(row ? in.size.width : in.size.height),
              inner_cross(row ? in.size.height : in.size.width),
              scrolls(!row && box.style.overflow_y == Overflow::Scroll),
              align(box.style.align_items) {
            for (auto& c : box.children)
                if (in_flow(c)) items.push_back({&c});
        }
        Element& e;
        const Rect& inner;
        const TextStyle& ts_style;
        const bool row;
        const float inner_main, inner_cross;
        const bool scrolls;
        const Align align;
        std::vector<Item> items{};
        float gaps = 0;
        // A box that lays out only what is near its view: children within
        // one view's height of it are laid out in full, the others with
        // guessed text. `span` is that stretch and `at` runs down the
        // children, both from the scrolling content's top, or from the top of
        // a column inside such a box.
        bool lists = false;
        bool near_view_only = false;
        std::vector<bool> placed_only{}, complete{};
        std::vector<Span> spans{};
        Span span{};
        float at = 0;
    };

    // A row, or a column, that does not wrap: the items sized along the main
    // axis, the free space shared, each placed by the box's justification and
    // alignment, the scroll state brought up to date, and each laid out.
    void arrange_lines(Element& e, const Rect& inner, const TextStyle& ts_style, const Span* near) {
        Run run(e, inner, ts_style);
        if (run.items.empty()) return clear_scroll(e, inner);
        run.gaps = e.style.gap * static_cast<float>(run.items.size() - 1);
        start_near_view(run, near);
        const float free = size_main(run);
        for (auto& it : run.items) it.held = !run.row && it.e->style.folds;
        if (run.inner_main < INF && !(run.scrolls && free < 0))
            resolve_flexible(run.items, run.inner_main - run.gaps, free > 0);
        if (!run.row && run.inner_main < INF) fold(run);
        // Cross sizes of a row's items follow their widths.
        for (auto& it : run.items)
            if (run.row) size_cross(run, it, it.target);
        float content = 0;
        const std::vector<Rect> rects = place(run, content);
        if (run.lists) keep_view_steady(run, rects);
        if (e.scroll) update_scroll(*e.scroll, inner, rects, content);
        lay_out_items(run, rects);
    }

    // A box with nothing in its flow scrolls over no content.
    static void clear_scroll(Element& e, const Rect& inner) {
        if (!e.scroll) return;
        e.scroll->content = 0;
        e.scroll->viewport = inner.size.height;
        e.scroll->width = inner.size.width;
        e.scroll->children.clear();
    }

    // In a box that lays out only what is near its view: the stretch near the
    // view, and where the children start from.
    static void start_near_view(Run& run, const Span* near) {
        Element& e = run.e;
        run.lists = run.scrolls && e.near_view_only && e.scroll;
        run.near_view_only = run.lists || (nests(e) && near);
        if (!run.near_view_only) return;
        const std::size_t count = run.items.size();
        run.placed_only.assign(count, false);
        run.complete.assign(count, true);
        run.spans.assign(count, Span{});
        if (run.lists) {
            run.span = {e.scroll->offset - run.inner.size.height,
                        e.scroll->offset + 2 * run.inner.size.height};
            e.scroll->known.resize(count);
        } else {
            run.span = *near;
            run.at = run.inner.top() - e.bounds.top();
        }
    }

    // The cross size of an item: its own, the run's when stretched, else its
    // content's at `main_size` along (a column's items are asked across only,
    // and first, as the width decides the text's height).
    void size_cross(const Run& run, Item& it, float main_size) {
        const bool row = run.row;
        Element& c = *it.e;
        const Edges& m = c.style.margin;
        const Length& cl = row ? c.style.height : c.style.width;
        float v;
        if (cl.resolve(run.inner_cross, v)) {
        } else if (run.align == Align::Stretch) {
            v = run.inner_cross - edge_cross(m, row);
        } else {
            const float avail = row ? main_size : run.inner_cross - edge_cross(m, row);
            const Size s = measure(c, run.ts_style, avail, row ? main_size : run.inner.size.width,
                                   row ? run.inner.size.height : main_size);
            v = row ? s.height : s.width;
        }
        const Length& mn = row ? c.style.min_height : c.style.min_width;
        const Length& mx = row ? c.style.max_height : c.style.max_width;
        it.cross = std::max(0.f, clamp_len(v, mn, mx, run.inner_cross));
    }

    // Each item's limits, basis and target along the main axis (in a box near
    // its view, which items lie near it); the free space then left.
    float size_main(Run& run) {
        float used = 0;
        for (std::size_t k = 0; k < run.items.size(); ++k) {
            Item& it = run.items[k];
            const Edges& m = it.e->style.margin;
            it.margin_main = edge_main(m, run.row);
            if (!run.row) size_cross(run, it, 0);
            main_limits(run, it);
            float b;
            const bool sized = main_basis(run, k, b);
            it.base = std::max(0.f, b);
            it.target = std::max(it.min, std::min(it.base, it.max));
            if (run.near_view_only && sized) {
                const float top = run.at + m.top;
                run.placed_only[k] = top + it.target < run.span.top || top > run.span.bottom;
                run.complete[k] = !run.placed_only[k];
                run.spans[k] = {run.span.top - top, run.span.bottom - top};
            }
            run.at += it.target + it.margin_main + run.e.style.gap;
            used += it.target + it.margin_main;
        }
        if (!run.row && run.inner_main < INF && !run.scrolls) give_way_to_fit(run, used);
        return free_after_minimums(run, used);
    }

    // An item's least and greatest size along the main axis. In a column, a
    // child without a minimum of its own that shrinks only as far as its
    // content gives way, or that keeps its first children whole, has that
    // height for its minimum.
    void main_limits(const Run& run, Item& it) {
        const Style& s = it.e->style;
        const Length& mn = run.row ? s.min_width : s.min_height;
        const Length& mx = run.row ? s.max_width : s.max_height;
        it.min = 0;
        it.auto_min = !mn.resolve(run.inner_main, it.min) && run.row;
        if (!run.row && s.shrink_to_content && mn.is_auto())
            it.min = content_min_height(*it.e, run.ts_style, it.cross);
        else if (!run.row && s.keep_first > 0 && mn.is_auto())
            it.min = kept_height(*it.e, run.ts_style, it.cross);
        it.max = INF;
        mx.resolve(run.inner_main, it.max);
    }

    // A column lower than even what its children keep: a child that shrinks
    // only as far as its content gives way gives way further, the last such
    // child first, so that what folds inside it can fold; `used` follows the
    // change.
    static void give_way_to_fit(Run& run, float& used) {
        float kept = run.gaps;
        for (const auto& it : run.items)
            kept += it.margin_main + (it.e->style.shrink > 0 ? it.min : it.target);
        float excess = kept - run.inner_main;
        for (auto it = run.items.rbegin(); it != run.items.rend() && excess > 0; ++it) {
            if (!it->e->style.shrink_to_content || it->e->style.shrink <= 0) continue;
            const float cut = std::min(excess, it->min);
            it->min -= cut;
            excess -= cut;
            const float before = it->target;
            it->target = std::max(it->min, std::min(it->base, it->max));
            used += it->target - before;
        }
    }

    // The basis of item `k`: its own basis or main size, else its content's
    // size. False when the item was placed near the view or away from it as
    // it was measured.
    bool main_basis(Run& run, std::size_t k, float& b) {
        Item& it = run.items[k];
        Element& c = *it.e;
        const Length& main_len = run.row ? c.style.width : c.style.height;
        if (c.style.basis.resolve(run.inner_main, b)) return true;
        if (!run.row && c.style.basis_last_child) {
            b = last_child_height(c, run.ts_style, it.cross);
            return true;
        }
        if (main_len.resolve(run.inner_main, b)) return true;
        const float avail = run.row ? run.inner_main - it.margin_main : it.cross;
        const float parent_w = run.row ? run.inner_main : run.inner.size.width;
        const float parent_h = run.row ? run.inner.size.height : run.inner_main;
        if (run.near_view_only) {
            b = near_view_basis(run, k, avail, parent_w, parent_h);
            return false;
        }
        const Size s = measure(c, run.ts_style, avail, parent_w, parent_h);
        b = run.row ? s.width : s.height;
        return true;
    }

    // Provisional first: only a child that then lies near the view is
    // measured (and later laid out) in full; a height measured in full before
    // at the same width and guess stands for the guess.
    float near_view_basis(Run& run, std::size_t k, float avail, float parent_w, float parent_h) {
        Item& it = run.items[k];
        Element& c = *it.e;
        const float guess = guesser().measure(c, run.ts_style, avail, parent_w, parent_h).height;
        float b = guess;
        ScrollState::Known* known = run.lists ? &run.e.scroll->known[k] : nullptr;
        if (known && known->width == avail && known->guess == guess) b = known->height;
        const float top = run.at + c.style.margin.top;
        const float height = std::max(it.min, std::min(std::max(0.f, b), it.max));
        if (top + height >= run.span.top && top <= run.span.bottom) {
            run.spans[k] = {run.span.top - top, run.span.bottom - top};
            if (nests(c)) {
                const Partial p =
                    measure_near(c, run.ts_style, avail, parent_w, parent_h, run.spans[k]);
                b = p.height;
                run.complete[k] = p.complete;
            } else {
                b = measure(c, run.ts_style, avail, parent_w, parent_h).height;
            }
            if (known && run.complete[k]) *known = {avail, guess, b};
        } else {
            run.placed_only[k] = true;
            run.complete[k] = false;
        }
        return b;
    }

    // The free space of the run. Only a row that shrinks, or that shares
    // space among items growing from a zero basis, needs its items' automatic
    // minimum widths.
    float free_after_minimums(Run& run, float used) {
        const float free = run.inner_main - used - run.gaps;
        if (!(run.row && run.inner_main < INF)) return free;
        bool needed = free < 0;
        for (const auto& it : run.items)
            needed = needed || (it.auto_min && it.e->style.grow > 0 && it.base <= 0);
        if (!needed) return free;
        used = 0;
        for (auto& it : run.items) {
            if (it.auto_min) {
                // An item gives way to its siblings down to its narrowest
                // content, but never overflows the row alone.
                it.min = std::min(automatic_min_width(*it.e, run.ts_style, run.inner_main),
                                  std::max(0.f, run.inner_main - it.margin_main));
                it.target = std::max(it.min, std::min(it.base, it.max));
            }
            used += it.target + it.margin_main;
        }
        return run.inner_main - used - run.gaps;
    }

    // A folding child of a column stands whole while the others can give
    // way; when even they do not make room, it folds to nothing, the last
    // first, and what it frees beyond the need goes back to the nearest child
    // before it that gave way.
    static void fold(Run& run) {
        auto& items = run.items;
        float over = run.gaps - run.inner_main;
        for (const auto& it : items) over += it.target + it.margin_main;
        for (std::size_t k = items.size(); k-- > 0 && over > 0.01f;) {
            Item& f = items[k];
            if (!f.held || f.target <= 0) continue;
            const float freed = f.target;
            f.target = 0;
            over -= freed;
            for (std::size_t j = k; j-- > 0 && over < 0;) {
                Item& g = items[j];
                if (g.target >= g.base || g.held) continue;
                const float back = std::min(-over, std::min(g.base, g.max) - g.target);
                g.target += back;
                over += back;
                break;
            }
        }
    }

    // The start of the first item and the space added between items by the
    // box's justification of what is left over.
    static void justify(Justify how, float leftover, std::size_t count, float& cursor,
                        float& extra_gap) {
        if (!(leftover > 0)) return;
        switch (how) {
            case Justify::Center:
                cursor = leftover / 2;
                break;
            case Justify::End:
                cursor = leftover;
                break;
            case Justify::SpaceBetween:
                if (count > 1) extra_gap = leftover / static_cast<float>(count - 1);
                break;
            default:
                break;
        }
    }

    // The items' places in the box, one after the other along the main axis
    // and by the box's alignment across; `content` is the length they take
    // along.
    static std::vector<Rect> place(const Run& run, float& content) {
        const Element& e = run.e;
        float total = run.gaps;
        for (const auto& it : run.items) total += it.target + it.margin_main;
        float cursor = 0, extra_gap = 0;
        justify(e.style.justify, run.inner_main - total, run.items.size(), cursor, extra_gap);
        std::vector<Rect> rects;
        for (const auto& it : run.items) {
            const Edges& m = it.e->style.margin;
            const float lead_main = run.row ? m.left : m.top;
            const float lead_cross = run.row ? m.top : m.left;
            float cross_pos = lead_cross;
            const float room = run.inner_cross - it.cross - edge_cross(m, run.row);
            if (run.align == Align::Center)
                cross_pos = lead_cross + room / 2;
            else if (run.align == Align::End)
                cross_pos = lead_cross + room;
            const float main_pos = cursor + lead_main;
            const Rect& inner = run.inner;
            rects.push_back(run.row ? Rect{{inner.left() + main_pos, inner.top() + cross_pos},
                                           {it.target, it.cross}}
                                    : Rect{{inner.left() + cross_pos, inner.top() + main_pos},
                                           {it.cross, it.target}});
            cursor += it.target + it.margin_main + e.style.gap + extra_gap;
        }
        content = cursor - e.style.gap - extra_gap;
        return rects;
    }

    // A child above the view whose height was or is provisional moves the
    // offset by its change: a guess corrected there leaves what shows where
    // it was.
    static void keep_view_steady(const Run& run, const std::vector<Rect>& rects) {
        auto& st = *run.e.scroll;
        const std::size_t count = run.items.size();
        if (st.children.size() == count && st.provisional.size() == count) {
            float moved = 0;
            for (std::size_t k = 0; k < count; ++k) {
                const Rect& before = st.children[k];
                if (before.top() >= st.offset) break;
                if (st.provisional[k] || !run.complete[k])
                    moved += rects[k].size.height - before.size.height;
            }
            st.offset += moved;
        }
        st.provisional.assign(count, false);
        for (std::size_t k = 0; k < count; ++k) st.provisional[k] = !run.complete[k];
    }

    // The scroll state of the box after a layout: the view, the content's
    // length and the children's places from its top, the offset moved to show
    // the child asked for and kept within the content.
    static void update_scroll(ScrollState& st, const Rect& inner, const std::vector<Rect>& rects,
                              float content) {
        st.viewport = inner.size.height;
        st.width = inner.size.width;
        st.content = content;
        st.children.clear();
        for (const auto& r : rects)
            st.children.push_back({{r.left() - inner.left(), r.top() - inner.top()}, r.size});
        if (st.reveal && *st.reveal < st.children.size()) {
            const Rect& c = st.children[*st.reveal];
            if (c.top() < st.offset)
                st.offset = c.top();
            else if (c.bottom() > st.offset + st.viewport)
                st.offset = c.bottom() - st.viewport;
        }
        st.reveal.reset();
        st.offset = std::clamp(st.offset, 0.f, std::max(0.f, st.content - st.viewport));
    }

    // Each item laid out at its place (in a column, less the scroll offset):
    // away from the view with guessed text and nothing shaped, a nesting
    // column near the view told which stretch of it is near, the rest in full.
    void lay_out_items(Run& run, const std::vector<Rect>& rects) {
        const float shift = run.e.scroll ? run.e.scroll->offset : 0.f;
        for (std::size_t i = 0; i < run.items.size(); ++i) {
            Rect r = rects[i];
            if (!run.row) r.origin.y -= shift;
            Element& c = *run.items[i].e;
            if (run.near_view_only && run.placed_only[i]) {
                // Laid out with guessed text: its insides get places (for
                // whoever looks them up) but nothing is shaped.
                guesser().arrange(c, r, run.ts_style);
                c.unlaid = true;
            } else if (run.near_view_only && nests(c)) {
                arrange(c, r, run.ts_style, &run.spans[i]);
            } else {
                arrange(c, r, run.ts_style);
            }
        }
    }

    // Shares the free space: frozen items keep their target, the others move by
    // their factor; items pushed past their minimum or maximum freeze there and
    // the rest is shared again.
    static void resolve_flexible(std::vector<Item>& items, float space, bool growing) {
        for (auto& it : items) {
            const float factor = growing ? it.e->style.grow : it.e->style.shrink;
            it.frozen = factor <= 0 || it.held || (growing && it.base > it.target) ||
                        (!growing && it.base < it.target);
            it.target = std::max(it.min, std::min(it.base, it.max));
        }
        for (int round = 0; round < 64; ++round) {
            float remaining = space, factors = 0;
            for (auto& it : items) {
                remaining -= it.margin_main + (it.frozen ? it.target : it.base);
                if (!it.frozen)
                    factors += growing ? it.e->style.grow : it.e->style.shrink * it.base;
            }
            bool any = false;
            float violation = 0;
            for (auto& it : items) {
                if (it.frozen) continue;
                any = true;
                float t = it.base;
                if (factors > 0) {
                    const float f = growing ? it.e->style.grow : it.e->style.shrink * it.base;
                    t = it.base + remaining * f / factors;
                }
                const float clamped = std::max(it.min, std::min(t, it.max));
                violation += clamped - t;
                it.target = clamped;
            }
            if (!any) break;
            bool all_freeze = std::abs(violation) < 1e-4f;
            for (auto& it : items) {
                if (it.frozen) continue;
                const bool at_min = it.target <= it.min && it.min > -1;
                const bool at_max = it.target >= it.max;
                if (all_freeze || (violation > 0 && at_min) || (violation < 0 && at_max))
                    it.frozen = true;
            }
            if (all_freeze) break;
        }
    }

    // Without insets on an axis, an absolute child takes the place the box's
    // alignment would give it (its static position).
    void arrange_absolute(Element& c, const Rect& pb, const Rect& inner, const Style& parent,
                          const TextStyle& ts_style) {
        const Style& s = c.style;
        float l = 0, r = 0, t = 0, b = 0, w = 0, h = 0;
        const bool has_l = s.inset_left.resolve(pb.size.width, l);
        const bool has_r = s.inset_right.resolve(pb.size.width, r);
        const bool has_t = s.inset_top.resolve(pb.size.height, t);
        const bool has_b = s.inset_bottom.resolve(pb.size.height, b);
        bool has_w = s.width.resolve(pb.size.width, w);
        bool has_h = s.height.resolve(pb.size.height, h);
        if (!has_w && has_l && has_r) w = pb.size.width - l - r, has_w = true;
        if (!has_h && has_t && has_b) h = pb.size.height - t - b, has_h = true;
        if (!has_w || !has_h) {
            const Size m =
                measure(c, ts_style, has_w ? w : pb.size.width, pb.size.width, pb.size.height);
            if (!has_w) w = m.width;
            if (!has_h) h = m.height;
        }
        w = clamp_len(w, s.min_width, s.max_width, pb.size.width);
        h = clamp_len(h, s.min_height, s.max_height, pb.size.height);
        const bool row = parent.direction == Direction::Row;
        auto static_pos = [&](bool horizontal, float size) {
            const bool main = horizontal == row;
            const float start = horizontal ? inner.left() : inner.top();
            const float room = (horizontal ? inner.size.width : inner.size.height) - size;
            const bool centre =
                main ? parent.justify == Justify::Center : parent.align_items == Align::Center;
            const bool end =
                main ? parent.justify == Justify::End : parent.align_items == Align::End;
            return centre ? start + room / 2 : end ? start + room : start;
        };
        const float x = has_l ? pb.left() + l : has_r ? pb.right() - r - w : static_pos(true, w);
        const float y = has_t ? pb.top() + t : has_b ? pb.bottom() - b - h : static_pos(false, h);
        arrange(c, {{x, y}, {w, h}}, ts_style);
    }

    void arrange_anchored(Element& a, Point anchor, const TextStyle& ts_style) {
        a.text_style = ts_style;
        if (a.children.empty()) {
            a.bounds = {anchor, {}};
            return;
        }
        Element& c = a.children[0];
        Element* sized = &c;
        while (sized->kind == Element::Kind::Deferred && !sized->children.empty())
            sized = &sized->children[0];
        const Size s = measure(*sized, ts_style, viewport.width, viewport.width, viewport.height);
        const bool right =
            a.anchor_corner == Corner::TopRight || a.anchor_corner == Corner::BottomRight;
        const bool bottom =
            a.anchor_corner == Corner::BottomLeft || a.anchor_corner == Corner::BottomRight;
        float x = anchor.x + a.anchor_offset.x - (right ? s.width : 0);
        float y = anchor.y + a.anchor_offset.y - (bottom ? s.height : 0);
        const float m = a.window_margin;
        x = std::max(m, std::min(x, viewport.width - m - s.width));
        y = std::max(m, std::min(y, viewport.height - m - s.height));
        a.bounds = {{x, y}, s};
        arrange(c, a.bounds, ts_style);
    }
};

}  // namespace

void layout_tree(Element& root, Size viewport, TextSystem& text, const TextStyle& root_style) {
    Engine engine{text, viewport};
    engine.arrange(root, {{0, 0}, viewport}, root_style);
    // The choices a `first_fit` box did not make leave the tree: nothing
    // paints, hits or finds them.
    std::vector<Element*> stack{&root};
    while (!stack.empty()) {
        Element* e = stack.back();
        stack.pop_back();
        std::erase_if(e->children, [](const Element& c) { return c.left_out; });
        for (auto& c : e->children) stack.push_back(&c);
    }
}

}  // namespace tovik_ui
