#pragma once

// The element tree that render functions return: boxes with a flex style, text,
// SVG pictures, custom elements with a measured layout, canvases, anchored and
// deferred overlays and components rendered at layout time. Handlers travel with
// the elements; the window keeps the last tree for hit testing.

#include <tovik_ui/clock.hpp>
#include <tovik_ui/color.hpp>
#include <tovik_ui/entity.hpp>
#include <tovik_ui/geometry.hpp>
#include <tovik_ui/image.hpp>
#include <tovik_ui/keymap.hpp>
#include <tovik_ui/text.hpp>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace tovik_ui {

class App;
class Window;
class View;
class Painter;
class Element;

enum class Direction : unsigned char { Row, Column };
enum class Align : unsigned char { Start, Center, End, Stretch, Baseline };
enum class Justify : unsigned char { Start, Center, End, SpaceBetween };
enum class Position : unsigned char { Relative, Absolute };
enum class Overflow : unsigned char { Visible, Hidden, Scroll };
enum class Cursor : unsigned char { Arrow, PointingHand, ResizeColumn, ResizeRow, Text, OpenHand };
enum class TextOverflow : unsigned char { Wrap, Clip, Ellipsis };
// The corner of an anchored element that sits at its anchor point.
enum class Corner : unsigned char { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

struct Shadow {
    Point offset;
    float blur = 0;
    float spread = 0;
    Hsla colour;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

struct Style {
    Direction direction = Direction::Row;
    float grow = 0;
    float shrink = 1;
    Length basis;
    Length width, height, min_width, min_height, max_width, max_height;
    Edges padding, margin;
    float gap = 0;
    Align align_items = Align::Stretch;
    Justify justify = Justify::Start;
    Position position = Position::Relative;
    Length inset_top, inset_right, inset_bottom, inset_left;  // automatic: unset
    Overflow overflow_x = Overflow::Visible, overflow_y = Overflow::Visible;
    // A row that breaks into further lines where its items do not fit: each
    // line shares its own free space; lines stand `gap` apart.
    bool wrap = false;
    // In a column without a minimum height of its own: shrinks no further
    // than its content lets it (see `shrink_to_content`).
    bool shrink_to_content = false;
    // In a column without a basis of its own: asks for the height of its last
    // child (see `basis_last_child`).
    bool basis_last_child = false;
    // In a column: shrinks no further than its first `keep_first` children
    // take (see `keeps_first`); 0: no such bound.
    std::size_t keep_first = 0;
    // Counts whole in its column's content minimum, yet gives way when the
    // column gets less than that (see `folds`).
    bool folds = false;
    std::optional<Hsla> background;
    Edges border;
    Hsla border_colour;
    Corners radius;
    std::vector<Shadow> shadows;
    // The box and everything inside it painted at this opacity (0 to 1), on
    // top of the opacity of the boxes around it. Deferred elements inside it
    // are painted later, on their own, without it.
    float opacity = 1;
    // Text style, inherited by the text inside.
    std::optional<float> font_size;
    std::optional<Hsla> text_colour;
    std::optional<std::string> font_family;
    std::optional<float> line_height;
    std::optional<TextOverflow> text_overflow;
    std::optional<Cursor> cursor;
};

struct ClickEvent {
    Point position;
    int click_count = 1;
    bool from_keyboard = false;
};
struct MouseEvent {
    Point position;
    int button = 0;  // 0 primary
    Modifiers modifiers;
};
// A scroll-wheel event. It goes from the topmost box under the pointer
// outwards: each scroll handler on the way sees it, until one stops it or a
// scrolling box takes it.
struct ScrollEvent {
    Point position;
    float dx = 0;
    float dy = 0;
    bool in_lines = false;  // dx and dy count lines rather than pixels
    Modifiers modifiers;
    float line_height = 0;  // the window's, for turning lines into pixels

    // The vertical distance in pixels.
    float pixels_y() const { return in_lines ? dy * line_height : dy; }
    float pixels_x() const { return in_lines ? dx * line_height : dx; }
    void stop_propagation() const { stopped_ = true; }
    bool propagation_stopped() const { return stopped_; }

  private:
    mutable bool stopped_ = false;
};
// Files dragged in from outside the program (the platform's list of local
// paths): while they are over a window they are its drag under way, and a drop
// handler for ExternalFiles takes them.
struct ExternalFiles {
    std::vector<std::string> paths;
};
struct DragMoveEvent {
    Point pointer;
    Rect bounds;  // of the element that listens
    const std::any* payload = nullptr;
    template <class T>
    const T* as() const {
        return payload ? std::any_cast<T>(payload) : nullptr;
    }
};

// Text from an input method: a final text to insert, or the text being
// composed (shown marked, the caret `preedit_cursor` bytes into it; empty when
// the composition ends).
struct InputMethodEvent {
    std::string commit;
    std::string preedit;
    std::size_t preedit_cursor = 0;
};

using TooltipBuilder = std::function<std::shared_ptr<View>(Window&, App&)>;
using ClickHandler = std::function<void(const ClickEvent&, Window&, App&)>;

// A list's scroll position, shared between the caller and the element that
// follows it.
// A part that moves by the clock alone (a colour sweep). Every `interval`
// the window lets `step` set the laid-out part's look for that instant and
// paints the part's bounds again from the tree on screen, without rendering
// or laying out anew. `step` answers whether the part still moves; the part
// stands still from the first answer no on, until a new frame.
struct Live {
    Duration interval{};
    std::function<bool(Element&, Instant)> step;
};

struct ScrollState {
    float offset = 0;
    float viewport = 0;  // height
    float width = 0;     // of the viewport
    float content = 0;
    std::vector<Rect> children;  // child bounds relative to the content's top
    std::optional<std::size_t> reveal;
    // Sideways scrolling (`track_scroll_x`): how far the content is moved
    // left, and its width as of the last layout.
    bool across = false;
    float x_offset = 0;
    float content_width = 0;
    // A box that lays out only the children near its view (`near_view_only`):
    // per child, whether the last layout gave it a provisional height without
    // laying it out, and the height it had when last laid out in full, with
    // the width and the guess it had then (a changed guess means changed
    // content, and the height is guessed again).
    struct Known {
        float width = -1;
        float guess = 0;
        float height = 0;
    };
    std::vector<bool> provisional;
    std::vector<Known> known;
};
class ScrollHandle {
  public:
    ScrollHandle() : state_(std::make_shared<ScrollState>()) {}
    void scroll_to_item(std::size_t index) { state_->reveal = index; }
    float offset() const { return state_->offset; }
    // Taken within 0 and the content's overflow at the next layout.
    void set_offset(float y) { state_->offset = y; }
    float x_offset() const { return state_->x_offset; }
    void set_x_offset(float x) { state_->x_offset = x; }
    // The visible area and the children (relative to the content's top, so
    // unmoved by scrolling) as of the last layout.
    Rect viewport_bounds() const {
        return {{0, state_->offset}, {state_->width, state_->viewport}};
    }
    std::size_t child_count() const { return state_->children.size(); }
    std::optional<Rect> child_bounds(std::size_t index) const {
        if (index >= state_->children.size()) return std::nullopt;
        return state_->children[index];
    }
    float content_height() const { return state_->content; }
    const std::shared_ptr<ScrollState>& state() const { return state_; }

  private:
    std::shared_ptr<ScrollState> state_;
};

// Keyboard focus: an element tracks a handle; the window focuses one handle.
class FocusHandle {
  public:
    FocusHandle();
    // The one handle of a name, for controls that are made anew in every
    // render and keep nothing between frames (buttons by their element id).
    static FocusHandle named(std::string_view name);
    std::uint64_t id() const { return *id_; }
    friend bool operator==(const FocusHandle& a, const FocusHandle& b) { return *a.id_ == *b.id_; }

  private:
    std::shared_ptr<std::uint64_t> id_;
};

struct Handlers {
    std::function<void(bool, Window&, App&)> hover;
    ClickHandler click;
    std::function<void(const MouseEvent&, Window&, App&)> mouse_down;
    bool stop_mouse_down = false;
    std::optional<std::any> drag_payload;
    TooltipBuilder drag_preview;  // drawn under the pointer while dragging
    std::vector<std::pair<std::type_index, std::function<void(const std::any&, Window&, App&)>>>
        drop;
    std::vector<
        std::pair<std::type_index, std::function<void(const DragMoveEvent&, Window&, App&)>>>
        drag_move;
    std::function<void(const ScrollEvent&, Window&, App&)> scroll;
    std::function<bool(const KeyEvent&, Window&, App&)> key_down;
    // For the focused element: input-method text, and where its caret is (in
    // window coordinates, for placing the input method's window).
    std::function<void(const InputMethodEvent&, Window&, App&)> input_method;
    std::function<Rect()> input_caret;
    // The element's focus handle gained (true) or lost (false) the focus.
    std::function<void(bool, Window&, App&)> focus_change;
    TooltipBuilder tooltip;
    bool hoverable_tooltip = false;
};

// What a custom element's measure and paint steps see.
struct TextStyle {
    std::string family = "Inter";
    float font_size = 14;
    Hsla colour = black();
    std::optional<float> line_height;
    TextOverflow overflow = TextOverflow::Wrap;
};
struct LayoutCx {
    TextSystem& text;
    const TextStyle& style;
};
struct PaintCx {
    Painter& painter;
    TextSystem& text;
    const TextStyle& style;
    Window* window;
    // Whether a box lies so far outside the view of the scrolling boxes
    // around it that nothing drawn for it could show.
    bool out_of_sight = false;
};

#define TOVIK_UI_SETTER(name, params, body) \
    Element& name params& {                 \
        body;                               \
        return *this;                       \
    }                                       \
    Element&& name params&& {               \
        body;                               \
        return std::move(*this);            \
    }

class Element {
  public:
    enum class Kind : unsigned char {
        Box,
        Text,
        Svg,
        Custom,
        Canvas,
        Anchored,
        Deferred,
        Component,
        Image
    };

    Kind kind = Kind::Box;
    std::string id;
    Style style;
    std::vector<Element> children;
    std::string text;  // Text: the string; Svg: the asset path
    float turns = 0;   // Svg: rotation about the centre, in whole turns
    std::optional<Hsla> pressed_background;
    bool blocks_mouse = false;
    // A scrolling column that lays out in full only the children inside its
    // view or within one view's height of it. The others keep the height
    // they had when last laid out in full, or a guess, and are laid out with
    // text sizes guessed without shaping; they are neither painted nor hit.
    // A guess corrected above the view moves the scroll offset with it, so
    // what shows stays where it is. The box's own content size is guessed
    // the same way. A column with the flag inside such a box does the same
    // for its own children (by the outer box's view).
    bool near_view_only = false;
    // A box that shows only the first of its children whose width, measured
    // without limit, fits the box's inner width (else its last child): the
    // same controls at several sizes, widest first. The children it does not
    // show are left out of the tree when it is laid out.
    bool first_fit = false;
    std::shared_ptr<ScrollState> scroll;
    std::shared_ptr<const Live> live;
    std::shared_ptr<const RenderImage> image;  // Image: drawn filling the bounds
    std::optional<FocusHandle> focus;
    // Tab and Shift-Tab move the focus between the tab stops (the inputs) of
    // the innermost tab scope around the focused element, in tree order.
    bool tab_stop = false;
    bool tab_scope = false;
    // A part of the window the pane keys move the focus between (a column,
    // the dock, the navigation); a pane inside another is one of its own.
    bool pane = false;
    // A stop the keys reach but a press does not take the focus to (a
    // button): clicked, it acts and the keys stay where they were typed.
    bool press_keeps_focus = false;
    // A box that holds the keyboard while it is drawn (a question over the
    // window): the focus moves to its first tab stop as it appears, Tab
    // cycles through its stops only, no key reaches anything outside it,
    // and the focus goes back where it stood once the box is gone. It needs
    // an element id, which tells one such box from the next.
    bool holds_keys = false;
    // Inside such a box: the stop the focus goes to as it appears.
    bool focus_first = false;
    std::string key_context;
    std::unique_ptr<Handlers> handlers;
    // Anchored
    Corner anchor_corner = Corner::TopLeft;
    Point anchor_offset;
    float window_margin = 0;
    bool anchor_at_window_origin = false;  // anchor at the window's (0, 0), not the parent's origin
    // Deferred
    int priority = 0;
    // Custom and canvas
    std::function<Size(Size available, const LayoutCx&)> measure;
    std::function<void(Rect, PaintCx&)> paint;
    // Component
    std::function<Element(Window&, App&)> component;

    // Layout results: bounds in window coordinates and the inherited text style.
    Rect bounds;
    TextStyle text_style;
    std::vector<std::string> lines;  // Text: the laid-out lines
    std::shared_ptr<const ShapedLine> shaped;
    // Laid out with guessed text sizes by a `near_view_only` box.
    bool unlaid = false;
    // Not chosen by its `first_fit` parent: taken out once layout is done.
    bool left_out = false;

    Element() = default;
    Element(Element&&) noexcept = default;
    Element& operator=(Element&&) noexcept = default;

    Handlers& on() {
        if (!handlers) handlers = std::make_unique<Handlers>();
        return *handlers;
    }
    const Element* find(std::string_view element_id) const;
    Element* find(std::string_view element_id);
    // Every text of the subtree joined in tree order (for tests and tooltips).
    std::string all_text() const;

    TOVIK_UI_SETTER(with_id, (std::string v), id = std::move(v))
    TOVIK_UI_SETTER(flex_row, (), style.direction = Direction::Row)
    TOVIK_UI_SETTER(flex_col, (), style.direction = Direction::Column)
    TOVIK_UI_SETTER(grow, (float v), style.grow = v)
    TOVIK_UI_SETTER(shrink, (float v), style.shrink = v)
    TOVIK_UI_SETTER(basis, (Length v), style.basis = v)
    // Neither grows nor shrinks along the parent's main axis.
    TOVIK_UI_SETTER(fixed, (), style.grow = 0; style.shrink = 0; style.basis = auto_length())
    // Grows and shrinks from a zero basis.
    TOVIK_UI_SETTER(flexible, (), style.grow = 1; style.shrink = 1; style.basis = percent(0))
    TOVIK_UI_SETTER(w, (Length v), style.width = v)
    TOVIK_UI_SETTER(h, (Length v), style.height = v)
    TOVIK_UI_SETTER(size, (Length v), style.width = v; style.height = v)
    TOVIK_UI_SETTER(min_w, (Length v), style.min_width = v)
    TOVIK_UI_SETTER(min_h, (Length v), style.min_height = v)
    TOVIK_UI_SETTER(max_w, (Length v), style.max_width = v)
    TOVIK_UI_SETTER(max_h, (Length v), style.max_height = v)
    TOVIK_UI_SETTER(padding, (Edges v), style.padding = v)
    TOVIK_UI_SETTER(margin, (Edges v), style.margin = v)
    TOVIK_UI_SETTER(gap, (float v), style.gap = v)
    TOVIK_UI_SETTER(items, (Align v), style.align_items = v)
    TOVIK_UI_SETTER(justify, (Justify v), style.justify = v)
    TOVIK_UI_SETTER(centred, (), style.align_items = Align::Center; style.justify = Justify::Center)
    TOVIK_UI_SETTER(absolute, (), style.position = Position::Absolute)
    TOVIK_UI_SETTER(relative, (), style.position = Position::Relative)
    TOVIK_UI_SETTER(top, (Length v), style.inset_top = v)
    TOVIK_UI_SETTER(right, (Length v), style.inset_right = v)
    TOVIK_UI_SETTER(bottom, (Length v), style.inset_bottom = v)
    TOVIK_UI_SETTER(left, (Length v), style.inset_left = v)
    TOVIK_UI_SETTER(overflow_hidden, (), style.overflow_x = Overflow::Hidden;
                    style.overflow_y = Overflow::Hidden)
    TOVIK_UI_SETTER(overflow_y_scroll, (), style.overflow_y = Overflow::Scroll)
    TOVIK_UI_SETTER(bg, (Hsla v), style.background = v)
    TOVIK_UI_SETTER(border, (Edges widths, Hsla c), style.border = widths; style.border_colour = c)
    TOVIK_UI_SETTER(rounded, (Corners v), style.radius = v)
    TOVIK_UI_SETTER(rounded, (float v), style.radius = Corners::all(v))
    TOVIK_UI_SETTER(shadow, (std::vector<Shadow> v), style.shadows = std::move(v))
    TOVIK_UI_SETTER(opacity, (float v), style.opacity = v)
    TOVIK_UI_SETTER(text_size, (float v), style.font_size = v)
    TOVIK_UI_SETTER(text_colour, (Hsla v), style.text_colour = v)
    TOVIK_UI_SETTER(font, (std::string v), style.font_family = std::move(v))
    TOVIK_UI_SETTER(line_height, (float v), style.line_height = v)
    // One line, cut with an ellipsis.
    TOVIK_UI_SETTER(truncate, (), style.text_overflow = TextOverflow::Ellipsis)
    TOVIK_UI_SETTER(nowrap, (), style.text_overflow = TextOverflow::Clip)
    TOVIK_UI_SETTER(cursor, (Cursor v), style.cursor = v)
    TOVIK_UI_SETTER(child, (Element e), children.push_back(std::move(e)))
    TOVIK_UI_SETTER(child, (std::string_view s), children.push_back(make_text(s)))
    TOVIK_UI_SETTER(child, (const char* s), children.push_back(make_text(s)))
    TOVIK_UI_SETTER(child, (std::optional<Element> e), if (e) children.push_back(std::move(*e)))
    TOVIK_UI_SETTER(on_hover, (std::function<void(bool, Window&, App&)> f),
                    on().hover = std::move(f))
    TOVIK_UI_SETTER(on_click, (ClickHandler f), on().click = std::move(f))
    TOVIK_UI_SETTER(on_mouse_down, (std::function<void(const MouseEvent&, Window&, App&)> f),
                    on().mouse_down = std::move(f))
    TOVIK_UI_SETTER(stop_mouse_down, (), on().stop_mouse_down = true)
    TOVIK_UI_SETTER(pressed_bg, (Hsla c), pressed_background = c)
    TOVIK_UI_SETTER(drag_source, (std::any payload), on().drag_payload = std::move(payload))
    // A drag source whose drag shows a view under the pointer.
    TOVIK_UI_SETTER(drag_source, (std::any payload, TooltipBuilder preview),
                    on().drag_payload = std::move(payload);
                    on().drag_preview = std::move(preview))
    TOVIK_UI_SETTER(on_scroll, (std::function<void(const ScrollEvent&, Window&, App&)> f),
                    on().scroll = std::move(f))
    TOVIK_UI_SETTER(on_key_down, (std::function<bool(const KeyEvent&, Window&, App&)> f),
                    on().key_down = std::move(f))
    TOVIK_UI_SETTER(tooltip, (TooltipBuilder f), on().tooltip = std::move(f);
                    on().hoverable_tooltip = false)
    // A tooltip that stays open while the pointer is over it.
    TOVIK_UI_SETTER(hoverable_tooltip, (TooltipBuilder f), on().tooltip = std::move(f);
                    on().hoverable_tooltip = true)
    // Nothing beneath this box receives the mouse.
    TOVIK_UI_SETTER(block_mouse, (), blocks_mouse = true)
    TOVIK_UI_SETTER(track_scroll, (const ScrollHandle& h), scroll = h.state();
                    style.overflow_y = Overflow::Scroll)
    // Scrolls sideways: children wider than the box (by their minimum width)
    // keep their width, clipped, and the wheel's sideways distance moves them.
    TOVIK_UI_SETTER(track_scroll_x, (const ScrollHandle& h), scroll = h.state();
                    style.overflow_x = Overflow::Scroll)
    TOVIK_UI_SETTER(lay_out_near_view_only, (), near_view_only = true)
    TOVIK_UI_SETTER(first_that_fits, (), first_fit = true)
    TOVIK_UI_SETTER(flex_wrap, (), style.wrap = true)
    // A column's child that shrinks only as far as its content gives way:
    // what inside it does not shrink keeps its height, what shrinks goes down
    // to its own minimum (its content's again where it has this flag too, else
    // nothing). A column without the flag may shrink to nothing.
    TOVIK_UI_SETTER(shrink_to_content, (), style.shrink_to_content = true)
    // A column's child that asks for as much height as its last child takes
    // (with its own padding and border) rather than for all of its content:
    // a log that wants room for its newest entry and grows into what is left.
    TOVIK_UI_SETTER(basis_last_child, (), style.basis_last_child = true)
    // A column's child, without a minimum height of its own, that shrinks no
    // further than its first `n` children take whole (with its padding, border
    // and the gaps between them); a kept child with this setting of its own
    // counts with that height instead of all of its own: a scrolling list
    // that always shows its first row.
    TOVIK_UI_SETTER(keeps_first, (std::size_t n = 1), style.keep_first = n)
    // A column's child that counts whole where the column's least height is
    // taken from its content (`shrink_to_content`) and keeps its height while
    // its siblings give way; when even they make not room enough, it folds
    // to nothing at once (its minimum aside), and what that frees beyond the
    // need goes back to the nearest sibling before it that gave way: a line
    // that stands whole or not at all. It needs a clip of its own.
    TOVIK_UI_SETTER(folds, (), style.folds = true)
    TOVIK_UI_SETTER(track_focus, (const FocusHandle& h), focus = h)
    // An element that tracks a focus handle and is reached with Tab.
    TOVIK_UI_SETTER(tab_stop_at, (const FocusHandle& h), focus = h; tab_stop = true)
    TOVIK_UI_SETTER(scope_tabs, (), tab_scope = true)
    TOVIK_UI_SETTER(as_pane, (), pane = true)
    TOVIK_UI_SETTER(keep_focus_on_press, (), press_keeps_focus = true)
    TOVIK_UI_SETTER(moving_by_clock,
                    (Duration interval, std::function<bool(Element&, Instant)> step),
                    live = std::make_shared<Live>(Live{interval, std::move(step)}))
    TOVIK_UI_SETTER(hold_keys, (), holds_keys = true; tab_scope = true)
    TOVIK_UI_SETTER(on_input_method,
                    (std::function<void(const InputMethodEvent&, Window&, App&)> f),
                    on().input_method = std::move(f))
    TOVIK_UI_SETTER(input_caret, (std::function<Rect()> f), on().input_caret = std::move(f))
    TOVIK_UI_SETTER(on_focus_change, (std::function<void(bool, Window&, App&)> f),
                    on().focus_change = std::move(f))
    TOVIK_UI_SETTER(with_key_context, (std::string v), key_context = std::move(v))

    template <class T>
    Element&& on_drag_move(std::function<void(const DragMoveEvent&, Window&, App&)> f) && {
        on().drag_move.emplace_back(typeid(T), std::move(f));
        return std::move(*this);
    }
    template <class T>
    Element& on_drag_move(std::function<void(const DragMoveEvent&, Window&, App&)> f) & {
        on().drag_move.emplace_back(typeid(T), std::move(f));
        return *this;
    }

    template <class T>
    void add_drop(std::function<void(const T&, Window&, App&)> f) {
        on().drop.emplace_back(typeid(T), [f = std::move(f)](const std::any& p, Window& w, App& a) {
            f(*std::any_cast<T>(&p), w, a);
        });
    }
    // Takes a dropped payload of type T: the topmost element under the pointer
    // with a drop handler for the payload's type gets it.
    template <class T>
    Element&& on_drop(std::function<void(const T&, Window&, App&)> f) && {
        add_drop<T>(std::move(f));
        return std::move(*this);
    }
    template <class T>
    Element& on_drop(std::function<void(const T&, Window&, App&)> f) & {
        add_drop<T>(std::move(f));
        return *this;
    }

    static Element make_text(std::string_view s) {
        Element e;
        e.kind = Kind::Text;
        e.text = std::string(s);
        return e;
    }
};

#undef TOVIK_UI_SETTER

inline Element div() { return Element{}; }
inline Element text(std::string_view s) { return Element::make_text(s); }
// An SVG picture painted in the element's text colour.
Element svg(std::string_view asset_path);
// An element placed at its parent's origin with the given corner, moved by the
// offset and kept `margin` inside the window.
Element anchored(Corner corner, Point offset, float margin, Element child);
// As anchored, at the window's top-left corner whatever the parent's position.
Element anchored_to_window(Element child);
// Laid out in place, painted (and hit) after the rest of the window, in priority order.
Element deferred(int priority, Element child);
// A picture filling the element's bounds (its size is the style's).
Element img(std::shared_ptr<const RenderImage> image);
Element custom(std::function<Size(Size, const LayoutCx&)> measure,
               std::function<void(Rect, PaintCx&)> paint);
Element canvas(std::function<void(Rect, PaintCx&)> paint);
// Rendered when the tree is laid out.
Element component(std::function<Element(Window&, App&)> render);
// An entity's view, rendered when the tree is laid out. The element holds the
// entity. A view's render may keep what it drew last in its own value (caches,
// extents), so it gets the value writable; nobody is told, as drawing is no
// change of state.
template <class T>
Element view_of(const Entity<T>& view) {
    return component(
        [view](Window& window, App& app) { return view.cell()->value.render(window, app); });
}

// A one-shot animation: its length and the easing of linear progress (0 to 1).
struct Animation {
    Duration duration{};
    std::function<float(float)> easing;
};
// An element that animates from the frame it first appears in: `build` gets the
// eased progress every frame, and the window keeps drawing until it reaches 1.
// An element that leaves the tree starts afresh when it comes back.
Element animated(std::string id, Animation animation, std::function<Element(float)> build);

// Render functions of views return their tree; a view lives in an entity or a
// shared pointer of its owner.
class View {
  public:
    virtual ~View() = default;
    virtual Element render(Window& window, App& app) = 0;
};
using AnyView = std::shared_ptr<View>;

}  // namespace tovik_ui
