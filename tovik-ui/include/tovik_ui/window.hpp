#pragma once

// A window: renders its root view into an element tree every frame, lays it out,
// paints it, and routes the platform's mouse and keyboard events to the
// handlers of the last frame's tree (hover, press, click with its count, drag,
// scroll, keys to the focused element and then to the key bindings).

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/paint.hpp>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace tovik_ui {

class Window {
  public:
    Window(App& app, Size size, std::function<AnyView(Window&, App&)> root);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    App& app() { return app_; }
    Size size() const { return size_; }
    void resize(Size s);
    float scale_factor() const { return scale_; }
    void set_scale_factor(float s) { scale_ = s; }
    // The text style at the root of the tree.
    TextStyle& root_text_style() { return root_style_; }

    // Frames: a window draws when asked for a frame.
    void request_frame();
    bool needs_frame() const { return needs_frame_; }
    std::uint64_t frame_count() const { return frames_; }
    // Renders, lays out and paints one frame (into a recording painter when none
    // is given) and keeps the tree for the events.
    void draw(Painter* painter = nullptr);
    const Element& tree() const { return tree_; }
    AnyView root_view() const { return root_; }
    // Paints the part `region` of the tree on screen again, as it looks now
    // (the platform's answer to `Platform::request_repaint`).
    void paint_region(Painter& painter, Rect region);
    // How many times parts moving by the clock were painted again without a
    // frame.
    std::uint64_t repaint_count() const { return repaints_; }

    // Events, in window coordinates.
    void mouse_move(Point p);
    void mouse_down(Point p, int button = 0, Modifiers modifiers = {});
    void mouse_up(Point p, int button = 0);
    void click(Point p);                       // a press and a release at p
    void scroll(Point p, float dx, float dy);  // pixels, no modifiers
    void scroll(const ScrollEvent& ev);
    // Keys and input-method text go where the state has put the focus, not
    // where the last painted frame showed it: when the focus has moved since
    // the tree was made and the state changed (keys typed faster than frames
    // are painted, the first of them opening a list or moving the focus), the
    // tree is made anew before the key is routed.
    bool key_down(const KeyEvent& ev);
    // Input-method text for the focused element; false when it takes none.
    bool input_method(const InputMethodEvent& ev);
    // Whether the focused element takes input-method text, and its caret.
    bool accepts_text_input() const;
    std::optional<Rect> input_caret() const;
    // The height of one line of the root text style (wheel steps in lines).
    float line_height() const;
    void mouse_leave();
    // Files dragged over the window from outside: they enter at a point, move,
    // and leave or are dropped. Meanwhile they are the drag under way
    // (`drag_payload<ExternalFiles>()`, the drag-move listeners for
    // ExternalFiles); a drop goes to the topmost drop handler for them under
    // the pointer. `files_drop` answers whether one took them.
    void files_enter(Point p, ExternalFiles files);
    void files_move(Point p);
    void files_leave();
    bool files_drop(Point p);

    // State of the last frame.
    Point mouse_position() const { return mouse_; }
    bool is_hovered(std::string_view id) const { return hovered_.contains(std::string(id)); }
    const std::optional<std::string>& pressed_id() const { return pressed_; }
    Cursor cursor() const;
    bool dragging() const { return drag_active_; }
    // The payload of the drag under way, when it is a T.
    template <class T>
    const T* drag_payload() const {
        return drag_active_ && drag_payload_ ? std::any_cast<T>(&*drag_payload_) : nullptr;
    }

    void focus(const FocusHandle& h);
    void blur();
    // Where the focus stands: an overlay that takes the focus gives it back
    // with `refocus` as it closes, so that keys go on to where they went.
    std::optional<std::uint64_t> focused() const { return focused_; }
    void refocus(std::optional<std::uint64_t> id);
    // The control that holds the focus is scrolled into view once the next
    // tree is laid out (it may not be drawn yet): for a focus handed over in
    // code, where a Tab would have scrolled to it.
    void show_focus();
    bool is_focused(const FocusHandle& h) const { return focused_ == h.id(); }
    // F6 and Shift-F6: the focus to the next (or previous) pane, in tree
    // order, onto its first tab stop, or onto the first element of it that
    // takes the focus where it has no stop. False when there is no other
    // pane to go to, or a question holds the keys.
    bool move_pane(bool forward);

    // The tooltip on screen, if any: its view is rendered with every frame.
    bool has_tooltip() const { return static_cast<bool>(tooltip_view_); }
    std::string tooltip_owner() const { return tooltip_owner_; }

    void start_move() { app_.platform().start_window_move(*this); }

    // Asked before the platform closes the window; false keeps it open.
    std::function<bool(Window&, App&)> close_guard;

    // Linear progress (0 to 1) of the animation with this id, which started in
    // the first frame that asked for it; asks for another frame while below 1.
    float animation_progress(std::string_view id, Duration duration);

    // The image store: every image painted here, until dropped.
    void store_image(const std::shared_ptr<const RenderImage>& image);
    void drop_image(ImageId id);
    bool has_image(ImageId id) const { return images_.contains(id); }

  private:
    // Renders, lays out and records the tree and its hit list.
    void make_tree(Painter* painter);
    // Makes the tree anew when the state changed since it was made.
    void catch_up();
    // Finds the parts of the new tree that move by the clock and times their
    // next step; steps them and asks for their bounds to be painted again.
    void arm_live();
    void step_live();
    // Times the next step of the soonest moving part.
    void time_live(Instant now);
    std::vector<int> hits_at(Point p) const;
    void set_focused(std::optional<std::uint64_t> id);
    const Element* focused_element() const;  // topmost first, stopping below a blocking box
    void update_hover();
    void close_tooltip();
    std::vector<int> focus_path() const;
    // Tab: the next (or previous) tab stop of the focused element's scope.
    bool move_focus(bool forward);
    // The topmost box that holds the keys (a question), or -1.
    int key_holder() const;
    bool inside(int hit, int ancestor) const;
    // Gives a box that holds the keys the focus as it appears, keeps it
    // there, and gives it back where it stood once the box is gone.
    void follow_key_holder();
    // Moves the focus off a control that is not drawn.
    void keep_focus_drawn();
    void bring_focus_into_view();
    void scroll_into_view(int hit);
    // Whether the element shows, or would once the boxes around it scrolled.
    bool drawn(int hit) const;
    // Whether some of the element shows as the boxes around it stand now.
    bool in_view(int hit) const;
    // What would show of the element once the scrolling boxes around it
    // brought it into view (with `apply`, they do).
    Rect bring_into_view(int hit, bool apply) const;
    // Hands a dropped payload to the topmost drop handler for its type at p.
    bool deliver_drop(Point p, const std::any& payload);
    // Tells the drag-move listeners of the drag under way where the pointer is.
    void tell_drag_move(Point p);

    App& app_;
    Size size_;
    float scale_ = 1;
    TextStyle root_style_;
    AnyView root_;
    bool needs_frame_ = true;
    // The state changed since the tree was made, and where the focus stood
    // when it was made.
    bool tree_stale_ = true;
    std::optional<std::uint64_t> tree_focus_;
    std::uint64_t frames_ = 0;
    Element tree_;
    std::vector<Hit> hits_;
    Point mouse_{-1, -1};
    bool mouse_inside_ = false;
    std::set<std::string> hovered_;
    std::optional<std::string> pressed_;
    // click counting
    Instant last_click_{};
    Point last_click_pos_{};
    std::string last_click_id_;
    int click_count_ = 0;
    // drag
    std::optional<std::any> drag_payload_;
    Point drag_start_;
    bool drag_active_ = false;
    TooltipBuilder drag_preview_;
    AnyView drag_preview_view_;
    // focus
    std::optional<std::uint64_t> focused_;
    // The focus `show_focus` was asked for, until a tree shows it.
    std::optional<std::uint64_t> focus_to_show_;
    // The box that holds the keys, by its id, the stops it had and where the
    // focus stood before it appeared.
    std::string holder_;
    std::set<std::uint64_t> holder_stops_;
    std::optional<std::uint64_t> holder_return_;
    // tooltip
    std::string tooltip_candidate_;
    TimerId tooltip_timer_ = 0;
    std::string tooltip_owner_;
    bool tooltip_hoverable_ = false;
    AnyView tooltip_view_;
    struct Running {
        Instant start;
        std::uint64_t frame;
    };
    std::map<std::string, Running, std::less<>> animations_;
    bool tooltip_in_tree_ = false;
    Point tooltip_at_;
    std::map<ImageId, std::shared_ptr<const RenderImage>> images_;
    // The parts of the tree on screen that move by the clock, each with the
    // instant of its next step.
    struct LivePart {
        Element* element;
        Instant next;
    };
    std::vector<LivePart> live_;
    TimerId live_timer_ = 0;
    std::uint64_t repaints_ = 0;
};

}  // namespace tovik_ui
