#include <tovik_ui/element.hpp>

#include <string>
#include <tovik_ui/window.hpp>
#include <unordered_map>

#include <atomic>

namespace tovik_ui {

namespace {
std::atomic<std::uint64_t> next_focus_id{0};
}

FocusHandle::FocusHandle() : id_(std::make_shared<std::uint64_t>(++next_focus_id)) {}

FocusHandle FocusHandle::named(std::string_view name) {
    // Kept for the thread's life: a name stands for one control, and the
    // window's controls are few.
    thread_local std::unordered_map<std::string, FocusHandle> by_name;
    auto it = by_name.find(std::string(name));
    if (it == by_name.end()) it = by_name.emplace(std::string(name), FocusHandle()).first;
    return it->second;
}

const Element* Element::find(std::string_view element_id) const {
    std::vector<const Element*> stack{this};
    while (!stack.empty()) {
        const Element* e = stack.back();
        stack.pop_back();
        if (e->id == element_id) return e;
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(&*it);
    }
    return nullptr;
}

Element* Element::find(std::string_view element_id) {
    return const_cast<Element*>(static_cast<const Element*>(this)->find(element_id));
}

std::string Element::all_text() const {
    std::string out;
    std::vector<const Element*> stack{this};
    while (!stack.empty()) {
        const Element* e = stack.back();
        stack.pop_back();
        if (e->kind == Kind::Text || (e->kind == Kind::Custom && !e->text.empty())) {
            if (!out.empty()) out += ' ';
            out += e->text;
        }
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(&*it);
    }
    return out;
}

Element svg(std::string_view asset_path) {
    Element e;
    e.kind = Element::Kind::Svg;
    e.text = std::string(asset_path);
    return e;
}

Element anchored(Corner corner, Point offset, float margin, Element child) {
    Element e;
    e.kind = Element::Kind::Anchored;
    e.anchor_corner = corner;
    e.anchor_offset = offset;
    e.window_margin = margin;
    e.children.push_back(std::move(child));
    return e;
}

Element anchored_to_window(Element child) {
    Element e = anchored(Corner::TopLeft, {0, 0}, 0, std::move(child));
    e.anchor_at_window_origin = true;
    return e;
}

Element deferred(int priority, Element child) {
    Element e;
    e.kind = Element::Kind::Deferred;
    e.priority = priority;
    e.children.push_back(std::move(child));
    return e;
}

Element img(std::shared_ptr<const RenderImage> image) {
    Element e;
    e.kind = Element::Kind::Image;
    e.image = std::move(image);
    return e;
}

Element custom(std::function<Size(Size, const LayoutCx&)> measure,
               std::function<void(Rect, PaintCx&)> paint) {
    Element e;
    e.kind = Element::Kind::Custom;
    e.measure = std::move(measure);
    e.paint = std::move(paint);
    return e;
}

Element canvas(std::function<void(Rect, PaintCx&)> paint) {
    Element e;
    e.kind = Element::Kind::Canvas;
    e.paint = std::move(paint);
    return e;
}

Element component(std::function<Element(Window&, App&)> render) {
    Element e;
    e.kind = Element::Kind::Component;
    e.component = std::move(render);
    return e;
}

Element animated(std::string id, Animation animation, std::function<Element(float)> build) {
    return component([id = std::move(id), animation = std::move(animation),
                      build = std::move(build)](Window& w, App&) {
        const float u = w.animation_progress(id, animation.duration);
        return build(animation.easing ? animation.easing(u) : u);
    });
}

}  // namespace tovik_ui
