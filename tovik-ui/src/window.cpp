#include <tovik_ui/layout.hpp>
#include <tovik_ui/window.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tovik_ui {

namespace {
constexpr Duration DOUBLE_CLICK = 500ms;
constexpr Duration TOOLTIP_DELAY = 500ms;
constexpr float DRAG_THRESHOLD = 3;
}  // namespace

Window::Window(App& app, Size size, std::function<AnyView(Window&, App&)> root)
    : app_(app), size_(size) {
    root_ = root(*this, app);
}

Window::~Window() {
    if (live_timer_) app_.cancel(live_timer_);
}

void Window::resize(Size s) {
    size_ = s;
    request_frame();
}

void Window::request_frame() {
    tree_stale_ = true;
    if (!needs_frame_) {
        needs_frame_ = true;
        app_.platform().request_frame(*this);
    }
}

void Window::draw(Painter* painter) {
    needs_frame_ = false;
    ++frames_;
    make_tree(painter);
}

void Window::catch_up() {
    // While the focus stays where it was when the tree was made, its keys
    // find their way through that tree: typing into a large view makes no
    // tree but the frame's. Once the focus has moved, the element it stands
    // on, the elements around it and the tab stops may all be new.
    if (!tree_stale_ || focused_ == tree_focus_) return;
    // The frame on screen is still asked for; only the tree is made anew.
    make_tree(nullptr);
}

void Window::make_tree(Painter* painter) {
    tree_stale_ = false;
    tree_focus_ = focused_;
    // Everything rendered for this tree, components included, sees the last
    // laid-out tree as `tree()` until the new one replaces it.
    Element next = root_ ? root_->render(*this, app_) : Element{};
    if (tooltip_view_) {
        Element tip = tooltip_view_->render(*this, app_);
        next.children.push_back(anchored(Corner::TopLeft, {tooltip_at_.x, tooltip_at_.y + 18}, 8,
                                         deferred(10, std::move(tip))));
        tooltip_in_tree_ = true;
    } else {
        tooltip_in_tree_ = false;
    }
    if (drag_preview_view_) {
        Element label = drag_preview_view_->render(*this, app_);
        next.children.push_back(anchored(Corner::TopLeft, {mouse_.x + 12, mouse_.y + 12}, 4,
                                         deferred(20, std::move(label))));
    }
    expand_components(next, *this, app_);
    hits_.clear();
    tree_ = std::move(next);
    std::erase_if(animations_, [this](const auto& kv) { return kv.second.frame != frames_; });
    layout_tree(tree_, size_, app_.text_system(), root_style_);
    RecordingPainter recording;
    hits_.clear();
    paint_tree(tree_, painter ? *painter : recording, app_.text_system(), this, &hits_);
    update_hover();
    arm_live();
    follow_key_holder();
    keep_focus_drawn();
    bring_focus_into_view();
}

void Window::show_focus() {
    focus_to_show_ = focused_;
    request_frame();
}

void Window::bring_focus_into_view() {
    if (!focus_to_show_) return;
    // The focus went elsewhere meanwhile: that move scrolled on its own.
    if (focused_ != focus_to_show_) {
        focus_to_show_.reset();
        return;
    }
    const auto path = focus_path();
    if (path.empty()) return;  // not in this tree yet
    focus_to_show_.reset();
    if (in_view(path.front())) return;
    scroll_into_view(path.front());
    request_frame();
}

void Window::keep_focus_drawn() {
    // A control that was given the focus where it is not drawn (cut off by
    // a pane that does not scroll) hands it to the nearest box around it
    // that takes the focus, so that keys never go where nobody sees them.
    const auto path = focus_path();
    if (path.empty() || drawn(path.front())) return;
    std::optional<std::uint64_t> to;
    for (std::size_t k = 1; k < path.size() && !to; ++k) {
        const Element* e = hits_[static_cast<std::size_t>(path[k])].element;
        if (e->focus && e->focus->id() != *focused_ && drawn(path[k])) to = e->focus->id();
    }
    set_focused(to);
    request_frame();
}

void Window::paint_region(Painter& painter, Rect region) {
    paint_tree(tree_, painter, app_.text_system(), this, nullptr, &region);
}

void Window::arm_live() {
    live_.clear();
    if (live_timer_) app_.cancel(live_timer_);
    live_timer_ = 0;
    const Instant now = app_.now();
    std::vector<Element*> todo{&tree_};
    while (!todo.empty()) {
        Element* e = todo.back();
        todo.pop_back();
        if (e->live && e->live->step && !e->left_out && !e->unlaid)
            live_.push_back({e, now + std::max(e->live->interval, Duration(1ms))});
        for (auto& c : e->children) todo.push_back(&c);
    }
    time_live(now);
}

void Window::step_live() {
    // A frame on its way makes the tree anew, and with it the moving parts.
    if (needs_frame_ || tree_stale_) return;
    const Instant now = app_.now();
    std::optional<Rect> dirty;
    for (auto& part : live_) {
        if (part.next > now) continue;
        Element& e = *part.element;
        const bool moving = e.live->step(e, now);
        dirty = dirty ? dirty->union_with(e.bounds) : e.bounds;
        part.next = moving ? now + std::max(e.live->interval, Duration(1ms)) : Instant::max();
    }
    std::erase_if(live_, [](const LivePart& p) { return p.next == Instant::max(); });
    if (dirty) {
        ++repaints_;
        app_.platform().request_repaint(*this, *dirty);
    }
    time_live(now);
}

void Window::time_live(Instant now) {
    if (live_.empty()) return;
    const auto soonest =
        std::min_element(live_.begin(), live_.end(), [](const auto& a, const auto& b) {
            return a.next < b.next;
        })->next;
    live_timer_ = app_.after(std::max(soonest - now, Duration(0)), [this](App&) {
        live_timer_ = 0;
        step_live();
    });
}

int Window::key_holder() const {
    for (int i = static_cast<int>(hits_.size()) - 1; i >= 0; --i)
        if (hits_[static_cast<std::size_t>(i)].element->holds_keys) return i;
    return -1;
}

bool Window::inside(int hit, int ancestor) const {
    for (int j = hit; j >= 0; j = hits_[static_cast<std::size_t>(j)].parent)
        if (j == ancestor) return true;
    return false;
}

void Window::follow_key_holder() {
    const int holder = key_holder();
    if (holder < 0) {
        if (holder_.empty()) return;
        holder_.clear();
        // Back where the focus stood, unless it has gone somewhere of its own
        // since (a question that opened a view of its own as its answer).
        const bool was_inside = !focused_ || holder_stops_.contains(*focused_);
        holder_stops_.clear();
        if (was_inside) {
            set_focused(std::exchange(holder_return_, std::nullopt));
            request_frame();
        }
        holder_return_.reset();
        return;
    }
    const Element& box = *hits_[static_cast<std::size_t>(holder)].element;
    std::optional<std::uint64_t> first;
    std::set<std::uint64_t> stops;
    bool focus_inside = false;
    for (int i = holder; i < static_cast<int>(hits_.size()) && inside(i, holder); ++i) {
        const Element* e = hits_[static_cast<std::size_t>(i)].element;
        if (!e->focus) continue;
        if (focused_ && e->focus->id() == *focused_) focus_inside = true;
        if (!e->tab_stop) continue;
        stops.insert(e->focus->id());
        if (!first || e->focus_first) first = e->focus->id();
    }
    if (box.id != holder_) {
        // A new question: where the focus stood is where it goes back to. One
        // that takes the place of another keeps the first one's return.
        if (holder_.empty()) holder_return_ = focused_;
        holder_ = box.id;
        focus_inside = focus_inside && holder_stops_.contains(*focused_);
    }
    holder_stops_ = std::move(stops);
    if (focus_inside || !first) return;
    set_focused(first);
    // The stop draws its ring in the next frame.
    request_frame();
}

float Window::animation_progress(std::string_view id, Duration duration) {
    auto it = animations_.find(id);
    if (it == animations_.end())
        it = animations_.emplace(std::string(id), Running{app_.now(), frames_}).first;
    it->second.frame = frames_;
    if (duration.count() <= 0) return 1;
    const double u = static_cast<double>((app_.now() - it->second.start).count()) /
                     static_cast<double>(duration.count());
    if (u >= 1) return 1;
    request_frame();
    return static_cast<float>(u);
}

std::vector<int> Window::hits_at(Point p) const {
    std::vector<int> out;
    for (int i = static_cast<int>(hits_.size()) - 1; i >= 0; --i) {
        if (!hits_[static_cast<std::size_t>(i)].rect.contains(p)) continue;
        out.push_back(i);
        if (hits_[static_cast<std::size_t>(i)].element->blocks_mouse) break;
    }
    return out;
}

void Window::update_hover() {
    std::set<std::string> now;
    std::vector<const Element*> hovered_elements;
    if (mouse_inside_) {
        for (int i : hits_at(mouse_)) {
            const Element* e = hits_[static_cast<std::size_t>(i)].element;
            if (!e->id.empty()) {
                now.insert(e->id);
                hovered_elements.push_back(e);
            }
        }
    }
    // Tell the handlers of the last tree what changed.
    std::vector<std::pair<std::function<void(bool, Window&, App&)>, bool>> calls;
    for (const auto& h : hits_) {
        const Element* e = h.element;
        if (e->id.empty() || !e->handlers || !e->handlers->hover) continue;
        const bool was = hovered_.contains(e->id), is = now.contains(e->id);
        if (was != is) calls.emplace_back(e->handlers->hover, is);
    }
    // Tooltips: the topmost hovered element that has one.
    std::string candidate;
    bool hoverable = false;
    for (const Element* e : hovered_elements) {
        if (e->handlers && e->handlers->tooltip) {
            candidate = e->id;
            hoverable = e->handlers->hoverable_tooltip;
            break;
        }
    }
    const bool over_tooltip = tooltip_in_tree_ && tooltip_hoverable_ && mouse_inside_ &&
                              !tree_.children.empty() &&
                              tree_.children.back().bounds.contains(mouse_);
    hovered_ = std::move(now);
    if (tooltip_view_ && candidate != tooltip_owner_ && !over_tooltip) close_tooltip();
    if (candidate != tooltip_candidate_) {
        tooltip_candidate_ = candidate;
        if (tooltip_timer_) app_.cancel(tooltip_timer_);
        tooltip_timer_ = 0;
        if (!candidate.empty() && candidate != tooltip_owner_) {
            tooltip_timer_ = app_.after(TOOLTIP_DELAY, [this, candidate, hoverable](App& app) {
                tooltip_timer_ = 0;
                if (tooltip_candidate_ != candidate) return;
                for (const auto& h : hits_) {
                    const Element* e = h.element;
                    if (e->id == candidate && e->handlers && e->handlers->tooltip) {
                        tooltip_view_ = e->handlers->tooltip(*this, app);
                        tooltip_owner_ = candidate;
                        tooltip_hoverable_ = hoverable;
                        tooltip_at_ = mouse_;
                        request_frame();
                        return;
                    }
                }
            });
        }
    }
    for (auto& [f, v] : calls) f(v, *this, app_);
}

void Window::close_tooltip() {
    tooltip_view_.reset();
    tooltip_owner_.clear();
    request_frame();
}

void Window::mouse_move(Point p) {
    mouse_ = p;
    mouse_inside_ = true;
    if (drag_payload_ && !drag_active_ &&
        std::hypot(p.x - drag_start_.x, p.y - drag_start_.y) >= DRAG_THRESHOLD) {
        drag_active_ = true;
        if (drag_preview_) drag_preview_view_ = drag_preview_(*this, app_);
    }
    if (drag_active_) tell_drag_move(p);
    update_hover();
}

void Window::tell_drag_move(Point p) {
    request_frame();  // the preview follows the pointer; drop targets show it
    std::vector<std::pair<std::function<void(const DragMoveEvent&, Window&, App&)>, Rect>> calls;
    for (const auto& h : hits_) {
        if (!h.element->handlers) continue;
        for (const auto& [type, f] : h.element->handlers->drag_move)
            if (type == drag_payload_->type()) calls.emplace_back(f, h.element->bounds);
    }
    for (auto& [f, bounds] : calls) f(DragMoveEvent{p, bounds, &*drag_payload_}, *this, app_);
}

bool Window::deliver_drop(Point p, const std::any& payload) {
    for (int i : hits_at(p)) {
        const Element* e = hits_[static_cast<std::size_t>(i)].element;
        if (!e->handlers) continue;
        for (const auto& [type, f] : e->handlers->drop)
            if (type == payload.type()) {
                auto call = f;
                call(payload, *this, app_);
                return true;
            }
    }
    return false;
}

void Window::files_enter(Point p, ExternalFiles files) {
    // A drag of the window's own that the pointer carried out and back ends here.
    drag_preview_ = nullptr;
    drag_preview_view_.reset();
    pressed_.reset();
    drag_payload_ = std::move(files);
    drag_active_ = true;
    files_move(p);
}

void Window::files_move(Point p) {
    if (!drag_active_ || !drag_payload<ExternalFiles>()) return;
    mouse_ = p;
    mouse_inside_ = true;
    tell_drag_move(p);
    update_hover();
}

void Window::files_leave() {
    if (!drag_payload<ExternalFiles>()) return;
    drag_active_ = false;
    drag_payload_.reset();
    request_frame();
    mouse_leave();
}

bool Window::files_drop(Point p) {
    if (!drag_payload<ExternalFiles>()) return false;
    mouse_ = p;
    mouse_inside_ = true;
    update_hover();
    const std::any payload = std::move(*drag_payload_);
    drag_active_ = false;
    drag_payload_.reset();
    request_frame();
    return deliver_drop(p, payload);
}

void Window::mouse_leave() {
    mouse_inside_ = false;
    update_hover();
}

void Window::mouse_down(Point p, int button, Modifiers modifiers) {
    mouse_move(p);
    const auto chain = hits_at(p);
    pressed_.reset();
    for (int i : chain) {
        const Element* e = hits_[static_cast<std::size_t>(i)].element;
        if (!e->id.empty() && (e->pressed_background || (e->handlers && e->handlers->click))) {
            pressed_ = e->id;
            break;
        }
    }
    // The focus goes to what tracks it under the pointer, else to the
    // nearest box around the pressed one that tracks it (a view that takes
    // keys of its own); a press on an area where neither is takes the focus
    // from the input that had it.
    std::optional<std::uint64_t> focus_to;
    bool keep_focus = false;
    for (int i : chain) {
        const Element* e = hits_[static_cast<std::size_t>(i)].element;
        if (e->focus) {
            focus_to = e->focus->id();
            keep_focus = e->press_keeps_focus;
            break;
        }
    }
    if (!focus_to && !chain.empty())
        for (int j = chain.front(); j >= 0 && !focus_to;
             j = hits_[static_cast<std::size_t>(j)].parent)
            if (const Element* e = hits_[static_cast<std::size_t>(j)].element; e->focus)
                focus_to = e->focus->id();
    // Over a question the focus stays on it: a press beside its buttons
    // leaves it where it is.
    if (const int holder = key_holder(); !keep_focus && (holder < 0 || focus_to))
        set_focused(focus_to);
    if (button == 0) {
        for (int i : chain) {
            const Element* e = hits_[static_cast<std::size_t>(i)].element;
            if (e->handlers && e->handlers->drag_payload) {
                drag_payload_ = *e->handlers->drag_payload;
                drag_preview_ = e->handlers->drag_preview;
                drag_start_ = p;
                break;
            }
        }
    }
    std::vector<std::function<void(const MouseEvent&, Window&, App&)>> calls;
    for (int i : chain) {
        const Element* e = hits_[static_cast<std::size_t>(i)].element;
        if (!e->handlers) continue;
        if (e->handlers->mouse_down) calls.push_back(e->handlers->mouse_down);
        if (e->handlers->stop_mouse_down) break;
    }
    for (auto& f : calls) f(MouseEvent{p, button, modifiers}, *this, app_);
    request_frame();
}

void Window::mouse_up(Point p, int button) {
    mouse_ = p;
    mouse_inside_ = true;
    update_hover();
    const bool was_drag = drag_active_;
    drag_active_ = false;
    std::optional<std::any> payload = std::move(drag_payload_);
    drag_payload_.reset();
    drag_preview_ = nullptr;
    drag_preview_view_.reset();
    const auto pressed = pressed_;
    pressed_.reset();
    request_frame();
    if (was_drag && payload) {
        deliver_drop(p, *payload);
        return;
    }
    if (was_drag || button != 0) return;
    for (int i : hits_at(p)) {
        const Element* e = hits_[static_cast<std::size_t>(i)].element;
        if (!e->handlers || !e->handlers->click) continue;
        if (!pressed || *pressed != e->id) return;
        const Instant t = app_.now();
        if (e->id == last_click_id_ && t - last_click_ <= DOUBLE_CLICK &&
            std::hypot(p.x - last_click_pos_.x, p.y - last_click_pos_.y) < 4)
            ++click_count_;
        else
            click_count_ = 1;
        last_click_ = t;
        last_click_pos_ = p;
        last_click_id_ = e->id;
        auto f = e->handlers->click;
        f(ClickEvent{p, click_count_, false}, *this, app_);
        return;
    }
}

void Window::click(Point p) {
    mouse_down(p);
    mouse_up(p);
}

void Window::scroll(Point p, float dx, float dy) {
    ScrollEvent ev;
    ev.position = p;
    ev.dx = dx;
    ev.dy = dy;
    scroll(ev);
}

void Window::scroll(const ScrollEvent& event) {
    ScrollEvent ev = event;
    ev.line_height = line_height();
    mouse_move(ev.position);
    // Handlers of the last tree may redraw it; keep what this event walks.
    std::vector<std::pair<std::function<void(const ScrollEvent&, Window&, App&)>,
                          std::shared_ptr<ScrollState>>>
        chain;
    for (int i : hits_at(ev.position)) {
        Element* e = hits_[static_cast<std::size_t>(i)].element;
        if (e->handlers && e->handlers->scroll) chain.emplace_back(e->handlers->scroll, nullptr);
        if (e->scroll) {
            // A box that scrolls sideways leaves upright turns to the boxes around it.
            if (e->scroll->across && ev.dx == 0) continue;
            chain.emplace_back(nullptr, e->scroll);
            break;
        }
    }
    for (auto& [f, state] : chain) {
        if (f) {
            f(ev, *this, app_);
            if (ev.propagation_stopped()) return;
            continue;
        }
        auto& st = *state;
        if (st.across)
            st.x_offset = std::clamp(st.x_offset + ev.pixels_x(), 0.f,
                                     std::max(0.f, st.content_width - st.width));
        else
            st.offset =
                std::clamp(st.offset + ev.pixels_y(), 0.f, std::max(0.f, st.content - st.viewport));
        request_frame();
        return;
    }
}

float Window::line_height() const {
    return root_style_.line_height ? *root_style_.line_height
                                   : app_.text_system().line_height(root_style_.font_size);
}

void Window::focus(const FocusHandle& h) {
    set_focused(h.id());
    request_frame();
}

void Window::blur() {
    set_focused(std::nullopt);
    request_frame();
}

void Window::refocus(std::optional<std::uint64_t> id) {
    set_focused(id);
    request_frame();
}

void Window::set_focused(std::optional<std::uint64_t> id) {
    if (id == focused_) return;
    std::vector<std::pair<std::function<void(bool, Window&, App&)>, bool>> calls;
    for (const auto& h : hits_) {
        const Element* e = h.element;
        if (!e->focus || !e->handlers || !e->handlers->focus_change) continue;
        if (focused_ && e->focus->id() == *focused_)
            calls.emplace_back(e->handlers->focus_change, false);
        if (id && e->focus->id() == *id) calls.emplace_back(e->handlers->focus_change, true);
    }
    focused_ = id;
    // The losing element hears first.
    std::stable_sort(calls.begin(), calls.end(),
                     [](const auto& a, const auto& b) { return !a.second && b.second; });
    for (auto& [f, gained] : calls) f(gained, *this, app_);
}

const Element* Window::focused_element() const {
    const auto path = focus_path();
    return path.empty() ? nullptr : hits_[static_cast<std::size_t>(path.front())].element;
}

bool Window::input_method(const InputMethodEvent& ev) {
    catch_up();
    const Element* e = focused_element();
    if (const int holder = key_holder(); holder >= 0) {
        const auto path = focus_path();
        if (path.empty() || !inside(path.front(), holder)) return false;
    }
    if (!e || !e->handlers || !e->handlers->input_method) return false;
    auto f = e->handlers->input_method;
    f(ev, *this, app_);
    request_frame();
    return true;
}

bool Window::accepts_text_input() const {
    const Element* e = focused_element();
    return e && e->handlers && e->handlers->input_method;
}

std::optional<Rect> Window::input_caret() const {
    const Element* e = focused_element();
    if (!e || !e->handlers || !e->handlers->input_caret) return std::nullopt;
    return e->handlers->input_caret();
}

void Window::store_image(const std::shared_ptr<const RenderImage>& image) {
    images_.emplace(image->id, image);
}

void Window::drop_image(ImageId id) {
    if (images_.erase(id)) request_frame();
}

std::vector<int> Window::focus_path() const {
    std::vector<int> path;
    if (!focused_) return path;
    // A wrapper may track the handle of the control inside it (to hear its
    // focus change); the keys start at the innermost, topmost one.
    for (int i = static_cast<int>(hits_.size()) - 1; i >= 0; --i) {
        const Element* e = hits_[static_cast<std::size_t>(i)].element;
        if (e->focus && e->focus->id() == *focused_) {
            for (int j = i; j >= 0; j = hits_[static_cast<std::size_t>(j)].parent)
                path.push_back(j);
            break;
        }
    }
    return path;
}

bool Window::move_focus(bool forward) {
    const auto path = focus_path();
    // The scope: the innermost tab scope around the focused element, or the
    // whole window.
    int scope = key_holder();
    if (scope < 0)
        for (int i : path)
            if (hits_[static_cast<std::size_t>(i)].element->tab_scope) {
                scope = i;
                break;
            }
    auto inside = [&](int i) {
        if (scope < 0) return true;
        for (int j = i; j >= 0; j = hits_[static_cast<std::size_t>(j)].parent)
            if (j == scope) return true;
        return false;
    };
    // The stops in tree order (reading order), each handle once.
    std::vector<int> stops;
    std::set<std::uint64_t> seen;
    for (int i = 0; i < static_cast<int>(hits_.size()); ++i) {
        const Element* e = hits_[static_cast<std::size_t>(i)].element;
        if (!e->tab_stop || !e->focus || !inside(i) || !drawn(i)) continue;
        if (seen.insert(e->focus->id()).second) stops.push_back(i);
    }
    if (stops.empty()) return false;
    // Where the focus stands in that order: at its own stop, or between the
    // stops around the focused element.
    const int at = path.empty() ? -1 : path.front();
    int next = -1;
    if (at < 0) {
        next = forward ? stops.front() : stops.back();
    } else {
        const auto n = static_cast<int>(stops.size());
        int index = -1;
        for (int k = 0; k < n; ++k)
            if (hits_[static_cast<std::size_t>(stops[static_cast<std::size_t>(k)])]
                    .element->focus->id() == *focused_)
                index = k;
        if (index < 0) {
            // Not a stop itself: the first stop after it in tree order.
            index =
                static_cast<int>(std::lower_bound(stops.begin(), stops.end(), at) - stops.begin());
            if (!forward) --index;
        } else {
            index += forward ? 1 : -1;
        }
        index = ((index % n) + n) % n;
        next = stops[static_cast<std::size_t>(index)];
    }
    // Into a scrolling box from outside it, Tab goes where the eye is: to the
    // first of its stops in its view (the last, going back) rather than to
    // one scrolled out of it, which would scroll the box away from what it
    // shows.
    // The box is the outermost one around the stop that the focus is not in.
    int box = -1;
    for (int j = hits_[static_cast<std::size_t>(next)].parent; j >= 0;
         j = hits_[static_cast<std::size_t>(j)].parent)
        if (hits_[static_cast<std::size_t>(j)].element->scroll &&
            (at < 0 || !Window::inside(at, j)))
            box = j;
    if (box >= 0 && !in_view(next)) {
        const auto n = static_cast<int>(stops.size());
        const int from =
            static_cast<int>(std::find(stops.begin(), stops.end(), next) - stops.begin());
        for (int k = 0; k < n; ++k) {
            const int i =
                stops[static_cast<std::size_t>((((from + (forward ? k : -k)) % n) + n) % n)];
            if (!Window::inside(i, box)) break;
            if (in_view(i)) {
                next = i;
                break;
            }
        }
    }
    // Nowhere else to go: the key is not used.
    const std::uint64_t to = hits_[static_cast<std::size_t>(next)].element->focus->id();
    if (focused_ == to) return false;
    set_focused(to);
    scroll_into_view(next);
    request_frame();
    return true;
}

bool Window::move_pane(bool forward) {
    catch_up();
    if (key_holder() >= 0) return false;
    // The panes that hold no other pane, in tree order: an outer one comes
    // before the first pane inside it and gives way to it.
    std::vector<int> panes;
    for (int i = 0; i < static_cast<int>(hits_.size()); ++i) {
        if (!hits_[static_cast<std::size_t>(i)].element->pane) continue;
        while (!panes.empty() && inside(i, panes.back())) panes.pop_back();
        if (drawn(i)) panes.push_back(i);
    }
    if (panes.empty()) return false;
    // Where the focus goes in a pane: its first stop, else the first box of
    // it that takes the focus; -1 when neither is drawn.
    auto target = [&](int pane) {
        int box = -1;
        for (int i = pane; i < static_cast<int>(hits_.size()) && inside(i, pane); ++i) {
            const Element* e = hits_[static_cast<std::size_t>(i)].element;
            if (!e->focus || !drawn(i)) continue;
            if (e->tab_stop) return i;
            if (box < 0) box = i;
        }
        return box;
    };
    const auto path = focus_path();
    const auto n = static_cast<int>(panes.size());
    int at = -1;
    if (!path.empty())
        for (int k = 0; k < n; ++k)
            if (inside(path.front(), panes[static_cast<std::size_t>(k)])) at = k;
    for (int step = 1; step <= n; ++step) {
        int k = at < 0 ? (forward ? step - 1 : n - step) : at + (forward ? step : -step);
        k = ((k % n) + n) % n;
        if (k == at) break;
        const int to = target(panes[static_cast<std::size_t>(k)]);
        if (to < 0) continue;
        set_focused(hits_[static_cast<std::size_t>(to)].element->focus->id());
        scroll_into_view(to);
        request_frame();
        return true;
    }
    return false;
}

void Window::scroll_into_view(int hit) { (void)bring_into_view(hit, true); }

bool Window::in_view(int hit) const {
    Rect seen = hits_[static_cast<std::size_t>(hit)].element->bounds;
    for (int j = hits_[static_cast<std::size_t>(hit)].parent; j >= 0;
         j = hits_[static_cast<std::size_t>(j)].parent) {
        const Element* e = hits_[static_cast<std::size_t>(j)].element;
        const bool across = e->scroll || e->style.overflow_x != Overflow::Visible;
        const bool down = e->scroll || e->style.overflow_y != Overflow::Visible;
        const Rect& clip = e->bounds;
        const float left = across ? std::max(seen.left(), clip.left()) : seen.left();
        const float right = across ? std::min(seen.right(), clip.right()) : seen.right();
        const float top = down ? std::max(seen.top(), clip.top()) : seen.top();
        const float bottom = down ? std::min(seen.bottom(), clip.bottom()) : seen.bottom();
        if (right <= left || bottom <= top) return false;
        seen = Rect{{left, top}, {right - left, bottom - top}};
    }
    return true;
}

bool Window::drawn(int hit) const {
    const Rect seen = bring_into_view(hit, false);
    return seen.size.width > 0 && seen.size.height > 0;
}

Rect Window::bring_into_view(int hit, bool apply) const {
    // Every scrolling box around the element, innermost first, brings it into
    // its own view on its own axis as far as it can scroll; the boxes further
    // out then see it where that scroll has moved it. What stays of it inside
    // all the boxes that clip it is what shows. The walk ends at a box
    // painted over the tree (a popup): what lies around its anchor neither
    // clips nor scrolls it.
    Rect target = hits_[static_cast<std::size_t>(hit)].element->bounds;
    Rect seen = target;
    constexpr float ROOM = 16;
    // The offset that shows [low, high) inside [start, end), the start first
    // when the whole does not fit.
    const auto shown = [](float offset, float low, float high, float start, float end) {
        if (low < start) return offset - (start - low + ROOM);
        if (high > end) return offset + std::min(high - end + ROOM, low - start - ROOM);
        return offset;
    };
    const auto cut = [](const Rect& r, const Rect& clip, bool across, bool down) {
        const float left = across ? std::max(r.left(), clip.left()) : r.left();
        const float right = across ? std::min(r.right(), clip.right()) : r.right();
        const float top = down ? std::max(r.top(), clip.top()) : r.top();
        const float bottom = down ? std::min(r.bottom(), clip.bottom()) : r.bottom();
        return Rect{{left, top}, {std::max(0.f, right - left), std::max(0.f, bottom - top)}};
    };
    for (int j = hits_[static_cast<std::size_t>(hit)].parent,
             below = hit;  // the box the walk comes up from
         j >= 0 && !hits_[static_cast<std::size_t>(below)].over;
         below = j, j = hits_[static_cast<std::size_t>(j)].parent) {
        const Element* e = hits_[static_cast<std::size_t>(j)].element;
        const Style& style = e->style;
        if (style.opacity <= 0) return {};
        const Rect view = e->bounds;
        if (e->scroll) {
            ScrollState& st = *e->scroll;
            if (st.across) {
                const float x = std::clamp(
                    shown(st.x_offset, target.left(), target.right(), view.left(), view.right()),
                    0.f, std::max(0.f, st.content_width - st.width));
                target.origin.x -= x - st.x_offset;
                seen.origin.x -= x - st.x_offset;
                if (apply) st.x_offset = x;
            } else {
                const float y = std::clamp(
                    shown(st.offset, target.top(), target.bottom(), view.top(), view.bottom()), 0.f,
                    std::max(0.f, st.content - st.viewport));
                target.origin.y -= y - st.offset;
                seen.origin.y -= y - st.offset;
                if (apply) st.offset = y;
            }
            seen = cut(seen, view, true, true);
            continue;
        }
        seen = cut(seen, view, style.overflow_x != Overflow::Visible,
                   style.overflow_y != Overflow::Visible);
    }
    return seen;
}

bool Window::key_down(const KeyEvent& ev) {
    catch_up();
    const int holder = key_holder();
    if (holder >= 0) {
        // A question over the window: its own handlers, and Tab among its
        // stops; nothing outside it hears the key, not even the bindings.
        auto path = focus_path();
        if (path.empty() || !inside(path.front(), holder)) path = {holder};
        for (int i : path) {
            const Element* e = hits_[static_cast<std::size_t>(i)].element;
            if (e->handlers && e->handlers->key_down) {
                auto f = e->handlers->key_down;
                if (f(ev, *this, app_)) {
                    request_frame();
                    return true;
                }
            }
            if (i == holder) break;
        }
        const Keystroke& k = ev.keystroke;
        if (k.key == "tab" && !k.control && !k.alt && !k.meta) move_focus(!k.shift);
        return true;
    }
    const auto path = focus_path();
    std::vector<std::string> contexts;
    for (int i : path) {
        const Element* e = hits_[static_cast<std::size_t>(i)].element;
        if (!e->key_context.empty()) contexts.push_back(e->key_context);
    }
    // The bindings come before the focused element's own handling, so that
    // the window's keys work wherever the focus is; only the keys an input
    // lives by stay with it.
    const bool input_first = !path.empty() && stays_with_input(ev.keystroke);
    auto bound = [&] {
        const auto action = app_.keymap().lookup(ev.keystroke, contexts);
        return action && app_.dispatch_action(*action, this);
    };
    if (!input_first && bound()) return true;
    for (int i : path) {
        const Element* e = hits_[static_cast<std::size_t>(i)].element;
        if (e->handlers && e->handlers->key_down) {
            auto f = e->handlers->key_down;
            if (f(ev, *this, app_)) {
                request_frame();
                return true;
            }
        }
    }
    if (input_first && bound()) return true;
    const Keystroke& k = ev.keystroke;
    if (k.key == "tab" && !k.control && !k.alt && !k.meta) return move_focus(!k.shift);
    return false;
}

Cursor Window::cursor() const {
    if (!mouse_inside_) return Cursor::Arrow;
    for (int i : hits_at(mouse_)) {
        const Element* e = hits_[static_cast<std::size_t>(i)].element;
        if (e->style.cursor) return *e->style.cursor;
    }
    return Cursor::Arrow;
}

}  // namespace tovik_ui
