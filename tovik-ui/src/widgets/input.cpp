#include <tovik_ui/input.hpp>
#include <tovik_ui/paint.hpp>
#include <tovik_ui/window.hpp>

#include "common.hpp"

#include <algorithm>
#include <cmath>

namespace tovik_ui {

namespace {

// The drag payload that extends an input's selection.
struct InputDrag {
    EntityId input;
};

struct LineSpan {
    std::size_t start;
    std::size_t end;
};

std::vector<LineSpan> split_lines(std::string_view text) {
    std::vector<LineSpan> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            out.push_back({start, text.size()});
            return out;
        }
        out.push_back({start, nl});
        start = nl + 1;
    }
}

std::size_t line_of(const std::vector<LineSpan>& lines, std::size_t byte) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (byte <= lines[i].end) return i;
    return lines.size() - 1;
}

// Line `index` of the input shaped, from the layout's keep when its text and
// font are the same.
const PiecedLine& shaped_line(TextSystem& ts, InputLayout& layout, std::size_t index,
                              std::size_t count, std::string_view text, const Font& font) {
    if (layout.shaped.size() != count) layout.shaped.resize(count);
    auto& kept = layout.shaped[index];
    if (!kept || !(kept->font() == font) || kept->text() != text) {
        // The line as it was before the edit lends the pieces the edit left alone.
        PiecedLine next(ts, text, font, kept ? &*kept : nullptr);
        kept = std::move(next);
    }
    return *kept;
}

float line_height_of(TextSystem& ts, const TextStyle& style) {
    return style.line_height ? *style.line_height : ts.line_height(style.font_size);
}

// Text a single-line input takes: line breaks become blanks.
std::string one_line(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += (s[i] == '\n' || s[i] == '\r') ? ' ' : s[i];
    }
    return out;
}

// The byte offset nearest to a window point, by the last painted layout.
std::size_t byte_at(TextSystem& ts, const TextInput& input, InputLayout& layout, Point p) {
    const std::string& text = input.text();
    const auto lines = split_lines(text);
    const float y = p.y - layout.text_bounds.top() + layout.scroll.y;
    const float lh = layout.line_height > 0 ? layout.line_height : 1;
    const auto index = static_cast<std::size_t>(
        std::clamp(std::floor(y / lh), 0.f, static_cast<float>(lines.size() - 1)));
    const LineSpan span = lines[index];
    const std::string_view line = std::string_view(text).substr(span.start, span.end - span.start);
    const PiecedLine& shaped = shaped_line(ts, layout, index, lines.size(), line, layout.font);
    return span.start + shaped.byte_at_x(p.x - layout.text_bounds.left() + layout.scroll.x);
}

}  // namespace

Entity<TextInput> TextInput::make(App& app, std::string text, InputOptions options) {
    TextInput input;
    if (!options.multi_line) text = one_line(text);
    input.buffer_.set_text(std::move(text));
    input.buffer_.set_validator(options.validator);
    options.min_rows = std::max<std::size_t>(1, options.min_rows);
    options.max_rows = std::max(options.min_rows, options.max_rows);
    input.options_ = std::move(options);
    return app.insert(std::move(input));
}

void TextInput::report_change(App& app, const Entity<TextInput>& input) {
    app.emit(input, InputEvent{});
}

std::size_t TextInput::rows() const {
    if (!options_.multi_line) return 1;
    const auto lines = static_cast<std::size_t>(std::count(text().begin(), text().end(), '\n')) + 1;
    return std::clamp(lines, options_.min_rows, options_.max_rows);
}

void TextInput::set_text(App& app, const Entity<TextInput>& input, std::string_view text) {
    if (input->text() == text) return;
    app.update(input, [&](TextInput& s, App&) {
        s.buffer_.set_text(s.options_.multi_line ? std::string(text) : one_line(text));
    });
}

void TextInput::set_disabled(App& app, const Entity<TextInput>& input, bool disabled) {
    app.update(input, [&](TextInput& s, App&) { s.disabled_ = disabled; });
}

void TextInput::set_placeholder(App& app, const Entity<TextInput>& input, std::string text) {
    app.update(input, [&](TextInput& s, App&) { s.options_.placeholder = std::move(text); });
}

bool TextInput::key(App& app, const Entity<TextInput>& input, const KeyEvent& ev) {
    if (input->disabled_) return false;
    const Keystroke& k = ev.keystroke;
    TextSystem& ts = app.text_system();
    const bool multi = input->options_.multi_line;
    const Instant now = app.now();
    auto moved = [&](Motion m) {
        app.update(input, [&](TextInput& s, App&) { s.buffer_.move(ts, m, k.shift); });
        return true;
    };
    if (k.alt || k.meta) return false;
    const std::string& key = k.key;
    if (key == "enter") {
        if (multi && !k.control) {
            edit(app, input, [&](EditBuffer& b) { b.insert("\n", now); });
            return true;
        }
        app.emit(input, InputEvent{InputEvent::Kind::PressEnter, k.control, k.shift});
        return true;
    }
    if (key == "left") return moved(k.control ? Motion::WordLeft : Motion::Left);
    if (key == "right") return moved(k.control ? Motion::WordRight : Motion::Right);
    if (key == "up" || key == "down") {
        if (!multi) return false;
        return moved(key == "up" ? Motion::Up : Motion::Down);
    }
    if (key == "home") return moved(k.control ? Motion::TextStart : Motion::LineStart);
    if (key == "end") return moved(k.control ? Motion::TextEnd : Motion::LineEnd);
    if (key == "backspace") {
        edit(app, input, [&](EditBuffer& b) {
            if (k.control)
                b.delete_word_backward(ts);
            else
                b.delete_backward(ts, now);
        });
        return true;
    }
    if (key == "delete") {
        edit(app, input, [&](EditBuffer& b) { b.delete_forward(ts, now); });
        return true;
    }
    if (k.control) {
        if (key == "a") {
            app.update(input, [](TextInput& s, App&) { s.buffer_.select_all(); });
            return true;
        }
        if (key == "c") {
            if (!input->buffer_.selection().empty())
                app.platform().write_clipboard(input->buffer_.selected_text());
            return true;
        }
        if (key == "x") {
            std::string cut;
            edit(app, input, [&](EditBuffer& b) { cut = b.cut(); });
            if (!cut.empty()) app.platform().write_clipboard(std::move(cut));
            return true;
        }
        if (key == "v") {
            // The text goes in where the cursor stands when it comes.
            app.platform().read_clipboard_then(
                [weak = input.downgrade(), &app](std::string pasted) {
                    auto input = weak.upgrade();
                    if (!input || (*input)->disabled_) return;
                    if (!(*input)->options_.multi_line) pasted = one_line(pasted);
                    edit(app, *input, [&](EditBuffer& b) { b.paste(pasted); });
                });
            return true;
        }
        if (key == "z" || key == "y") {
            const bool redo = key == "y" || k.shift;
            edit(app, input, [&](EditBuffer& b) {
                if (redo)
                    b.redo();
                else
                    b.undo();
            });
            return true;
        }
        return false;
    }
    if (!ev.text.empty()) {
        std::string typed;
        for (char c : ev.text)
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) typed += c;
        if (typed.empty()) return false;
        edit(app, input, [&](EditBuffer& b) { b.insert(typed, now); });
        return true;
    }
    if (key == "space") {
        edit(app, input, [&](EditBuffer& b) { b.insert(" ", now); });
        return true;
    }
    return false;
}

Element text_input(const Entity<TextInput>& input, Window& window, App& app) {
    const TextInput& s = input.get();
    const bool focused = !s.disabled_ && window.is_focused(s.focus_);
    const std::string id = "input-" + std::to_string(input.id());
    const Hsla ring = widgets::colour(app, "ring");
    Element box = div()
                      .with_id(id)
                      .flex_row()
                      .padding(Edges::xy(widgets::CONTROL_PADDING_X, widgets::CONTROL_PADDING_Y))
                      .rounded(widgets::CONTROL_RADIUS)
                      .border(Edges::all(1), focused ? ring : widgets::colour(app, "input_border"))
                      .bg(widgets::colour(app, s.disabled_ ? "muted" : "background"));
    if (focused) widgets::focus_ring(box, app);

    // The text, measured at its rows and painted with selection and caret.
    std::shared_ptr<InputLayout> layout = s.layout_;
    // What the paint step reads of the buffer (never its history).
    const std::string text_now = s.buffer_.text();
    const Selection sel = s.buffer_.selection();
    const std::optional<TextRange> marked = s.buffer_.marked();
    const std::size_t rows = s.rows();
    const bool multi = s.options_.multi_line;
    const std::string placeholder = s.options_.placeholder;
    const Hsla text_colour = widgets::colour(app, s.disabled_ ? "muted_foreground" : "foreground");
    const Hsla muted = widgets::colour(app, "muted_foreground");
    const Hsla selection_colour = widgets::colour(app, "selection");
    const Hsla caret_colour = widgets::colour(app, "caret");
    Element body = custom(
        [rows](Size available, const LayoutCx& cx) {
            const float lh = line_height_of(cx.text, cx.style);
            return Size{available.width < INF ? available.width : 160.f,
                        lh * static_cast<float>(rows)};
        },
        [=](Rect bounds, PaintCx& cx) {
            // Out of sight nothing shows and nothing can be clicked: an input
            // without focus keeps the layout of its last painting (the focused
            // one keeps its caret where it is, for the input method).
            if (cx.out_of_sight && !focused) return;
            TextSystem& ts = cx.text;
            const Font font{cx.style.family, cx.style.font_size, 400};
            const float lh = line_height_of(ts, cx.style);
            const std::string& text = text_now;
            const auto lines = split_lines(text);
            const std::size_t caret_line = line_of(lines, sel.head);
            auto line_text = [&](std::size_t i) {
                return std::string_view(text).substr(lines[i].start, lines[i].end - lines[i].start);
            };
            // Scroll so that the caret stays inside while the input has the
            // focus; without it the text shows from its start, as it reads.
            auto shaped_at = [&](std::size_t i) -> const PiecedLine& {
                return shaped_line(ts, *layout, i, lines.size(), line_text(i), font);
            };
            const float caret_x = shaped_at(caret_line).x_of(sel.head - lines[caret_line].start);
            Point scroll{
                std::max(0.f, caret_x + 1 - bounds.size.width),
                multi ? std::max(0.f, static_cast<float>(caret_line + 1) * lh - bounds.size.height)
                      : 0.f};
            if (!focused) scroll = {};
            const float caret_top = bounds.top() + static_cast<float>(caret_line) * lh - scroll.y;
            const Rect caret{{bounds.left() - scroll.x + caret_x, caret_top}, {1, lh}};
            layout->text_bounds = bounds;
            layout->scroll = scroll;
            layout->line_height = lh;
            layout->font = font;
            layout->caret = caret;
            layout->painted = true;
            cx.painter.push_clip(bounds);
            if (text.empty() && !placeholder.empty()) {
                const auto shaped = ts.shape_line(placeholder, font);
                const float top = bounds.top() + (lh - shaped->ascent - shaped->descent) / 2;
                cx.painter.text(*shaped, {bounds.left(), top + shaped->ascent}, muted);
            }
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const float top = bounds.top() + static_cast<float>(i) * lh - scroll.y;
                if (top + lh < bounds.top() || top > bounds.bottom()) continue;
                const PiecedLine& shaped = shaped_at(i);
                const float left = bounds.left() - scroll.x;
                auto span_quad = [&](std::size_t a, std::size_t b, float y, float h, Hsla c) {
                    const std::size_t from = std::max(a, lines[i].start);
                    const std::size_t to = std::min(b, lines[i].end);
                    if (from > to || (from == to && !(b > lines[i].end && a <= lines[i].end)))
                        return;
                    const float x0 = shaped.x_of(from - lines[i].start);
                    float x1 = shaped.x_of(to - lines[i].start);
                    if (b > lines[i].end) x1 += lh * 0.25f;  // the selected line break
                    cx.painter.quad({{{left + x0, y}, {x1 - x0, h}}, {}, c, {}, {}});
                };
                if (!sel.empty()) span_quad(sel.start(), sel.end(), top, lh, selection_colour);
                const float baseline =
                    top + (lh - shaped.ascent() - shaped.descent()) / 2 + shaped.ascent();
                // Only the pieces in sight are painted: a long value costs a
                // frame what its visible part does.
                const auto [first, last] =
                    shaped.pieces_between(scroll.x, scroll.x + bounds.size.width);
                for (std::size_t k = first; k < last; ++k) {
                    const auto& piece = shaped.pieces()[k];
                    if (!piece.shaped->text.empty())
                        cx.painter.text(*piece.shaped, {left + piece.x, baseline}, text_colour);
                }
                if (marked) span_quad(marked->start, marked->end, baseline + 2, 1, text_colour);
            }
            if (focused) cx.painter.quad({caret, {}, caret_colour, {}, {}});
            cx.painter.pop_clip();
        });
    body.grow(1);
    box.child(std::move(body));
    if (s.disabled_) return box;

    const WeakEntity<TextInput> weak = input.downgrade();
    const EntityId entity_id = input.id();
    box.cursor(Cursor::Text)
        .tab_stop_at(s.focus_)
        .on_key_down([weak](const KeyEvent& ev, Window&, App& app) {
            auto e = weak.upgrade();
            return e && TextInput::key(app, *e, ev);
        })
        .on_mouse_down([weak](const MouseEvent& ev, Window&, App& app) {
            auto e = weak.upgrade();
            if (!e || ev.button != 0 || !(*e)->layout_->painted) return;
            const std::size_t at =
                byte_at(app.text_system(), e->get(), *(*e)->layout_, ev.position);
            app.update(*e, [&](TextInput& s, App& app) {
                const bool extend = ev.modifiers.shift;
                s.buffer_.select(app.text_system(),
                                 {extend ? s.buffer_.selection().anchor : at, at});
            });
        })
        .on_click([weak](const ClickEvent& ev, Window&, App& app) {
            auto e = weak.upgrade();
            if (!e || ev.click_count < 2 || !(*e)->layout_->painted) return;
            const std::size_t at =
                byte_at(app.text_system(), e->get(), *(*e)->layout_, ev.position);
            app.update(*e, [&](TextInput& s, App& app) {
                if (ev.click_count == 2)
                    s.buffer_.select_word_at(app.text_system(), at);
                else
                    s.buffer_.select_line_at(at);
            });
        })
        .drag_source(InputDrag{entity_id})
        .on_drag_move<InputDrag>([weak, entity_id](const DragMoveEvent& ev, Window&, App& app) {
            auto e = weak.upgrade();
            const auto* drag = ev.as<InputDrag>();
            if (!e || !drag || drag->input != entity_id || !(*e)->layout_->painted) return;
            const std::size_t at = byte_at(app.text_system(), e->get(), *(*e)->layout_, ev.pointer);
            app.update(*e, [&](TextInput& s, App& app) {
                s.buffer_.select(app.text_system(), {s.buffer_.selection().anchor, at});
            });
        })
        .on_focus_change([weak](bool gained, Window&, App& app) {
            auto e = weak.upgrade();
            if (!e) return;
            app.update(*e, [](TextInput& s, App&) { s.buffer_.break_group(); });
            app.emit(*e, InputEvent{gained ? InputEvent::Kind::Focus : InputEvent::Kind::Blur});
        })
        .on_input_method([weak](const InputMethodEvent& ev, Window&, App& app) {
            auto e = weak.upgrade();
            if (!e) return;
            const bool multi = (*e)->options_.multi_line;
            if (!ev.commit.empty() || (*e)->buffer_.marked())
                TextInput::edit(app, *e, [&](EditBuffer& b) {
                    if (!ev.commit.empty())
                        b.commit(multi ? ev.commit : one_line(ev.commit), app.now());
                });
            app.update(*e, [&](TextInput& s, App&) {
                if (!ev.preedit.empty() || s.buffer_.marked())
                    s.buffer_.set_marked(ev.preedit, ev.preedit_cursor);
            });
        })
        .input_caret([layout]() { return layout->caret; });
    return box;
}

}  // namespace tovik_ui
